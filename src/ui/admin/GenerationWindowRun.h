#pragma once

#include <functional>

class TfrmCompany;
class TfrmPriceView;

// "Create Selected PRB files" of the company window in generation mode: the main window lets go
// of its book, the import window follows the companies in procedure mode with Abort, the core's
// generation run makes the books, and the creation report is shown at the end. Afterwards the
// company window closes and the main window opens its book again.
// closeBook closes the main window's book and its connections.
void RunGenerationFromWindow(TfrmPriceView& mainWindow, TfrmCompany& companies, const std::function<void()>& closeBook);

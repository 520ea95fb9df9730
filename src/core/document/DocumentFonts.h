#pragma once

#include <QString>

#include <expected>

// Printed documents use the Liberation fonts, which have the metrics of the fonts our layouts
// were measured with ("Arial" prints in Liberation Sans, "Courier New" in Liberation Mono). Their
// files are registered with the program itself, so every PDF embeds the same fonts whatever the
// desktop has configured.

// Registers the font files once per process. Fails with a message when Liberation Sans cannot be
// found (the fonts-liberation package is missing) or when the process has no GUI application.
std::expected<void, QString> LoadDocumentFonts();

// The family a layout's font name prints in; a name without a Liberation twin stays as it is.
QString DocumentFontFamily(const QString& name);

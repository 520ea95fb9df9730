#pragma once

#include <QFont>

// The font of lists whose entries are padded into columns (groups, items and sizes, branches).
// They were laid out for Courier New, which Linux gives as Liberation Mono, where "l" and "1" look
// alike ("All" reads "A11"); DejaVu Sans Mono keeps them apart and comes first where it is there.
QFont FixedPitchFont(int pointSize = -1);

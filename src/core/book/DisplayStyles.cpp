#include "DisplayStyles.h"

namespace {

constexpr unsigned black = 0x000000;
constexpr unsigned white = 0xFFFFFF;

constexpr DisplayStyle styles[] = {
    {Style::WhiteBlack, white, black, false, nullptr},                // background, content, odd rows
    {Style::LightGoldBlack, 0xD9D391, black, false, nullptr},         // even rows in alternating colours
    {Style::LightBlueBlack, 0xD6D9AA, black, false, nullptr},         // selected rows
    {Style::BlueBoldWhite, 0x0000FF, white, true, nullptr},           // column headers
    {Style::LightPurpleBlack, 0xDCBADA, black, false, "Courier New"}, // imported description
    {Style::DarkGoldBlack, 0xE8B70D, black, false, nullptr},          // highlight 1
    {Style::SkyBlueBlack, 0xA6CAF0, 0x008000, false, nullptr},        // highlight 2 (green text)
    {Style::LightRedBlack, 0xFF8080, black, false, nullptr},          // highlight 3
    {Style::LightLightBlueBlack, 0xA8A8FF, black, true, nullptr},     // company list headers
    {Style::MediumBlueBlack, 0x2601D6, black, false, nullptr},        // company list
    {Style::BlackWhite, black, white, false, nullptr},                // groups list
};

} // namespace

const DisplayStyle& FindDisplayStyle(const QString& name) {
    for (const DisplayStyle& style : styles) {
        if (name == QLatin1String(style.name))
            return style;
    }
    return styles[0];
}

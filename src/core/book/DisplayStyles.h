#pragma once

#include <QString>

// The named display styles of the grids: colours as 0xRRGGBB, text black and "MS Sans Serif"
// 8 points unless an entry says otherwise. The windows turn them into palettes and fonts.
struct DisplayStyle {
    const char* name;
    unsigned background;
    unsigned text;
    bool bold;
    const char* font; // nullptr: the grid's font
};

namespace Style {
inline constexpr const char* WhiteBlack = "cxSWhiBlk";
inline constexpr const char* LightGoldBlack = "cxSLtLtGoldBlk";
inline constexpr const char* LightBlueBlack = "cxSLtBluBlk";
inline constexpr const char* BlueBoldWhite = "cxSBluBldWht";
inline constexpr const char* LightPurpleBlack = "cxSLtPurBlk";
inline constexpr const char* DarkGoldBlack = "cxSDkGoldBlk";
inline constexpr const char* SkyBlueBlack = "cxSkyBlueBlack";
inline constexpr const char* LightRedBlack = "cxLtRedBlk";
inline constexpr const char* LightLightBlueBlack = "cxLtLtBluBlk";
inline constexpr const char* MediumBlueBlack = "cxSMedBluBlk";
inline constexpr const char* BlackWhite = "cxStyleBlkWht";
} // namespace Style

// The style of that name; the white/black style for an unknown name.
const DisplayStyle& FindDisplayStyle(const QString& name);

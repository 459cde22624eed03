#pragma once
// Colours as records, settings and reference tables keep them: an integer
// $00BBGGRR (red in the low byte), or a system colour: a negative value whose
// low byte indexes the system colour table (ColorToRGB resolves it).

#include <array>

constexpr int RgbColour(int red, int green, int blue) { return red | (green << 8) | (blue << 16); }

constexpr int RedOf(int colour) { return colour & 0xFF; }
constexpr int GreenOf(int colour) { return (colour >> 8) & 0xFF; }
constexpr int BlueOf(int colour) { return (colour >> 16) & 0xFF; }

namespace colour_values_detail {
// The system colour table with the Windows default values, as $BBGGRR.
constexpr std::array<int, 31> kSystemColours = {
    RgbColour(0xC8, 0xC8, 0xC8), // clScrollBar
    RgbColour(0x00, 0x00, 0x00), // clBackground
    RgbColour(0x99, 0xB4, 0xD1), // clActiveCaption
    RgbColour(0xBF, 0xCD, 0xDB), // clInactiveCaption
    RgbColour(0xF0, 0xF0, 0xF0), // clMenu
    RgbColour(0xFF, 0xFF, 0xFF), // clWindow
    RgbColour(0x64, 0x64, 0x64), // clWindowFrame
    RgbColour(0x00, 0x00, 0x00), // clMenuText
    RgbColour(0x00, 0x00, 0x00), // clWindowText
    RgbColour(0x00, 0x00, 0x00), // clCaptionText
    RgbColour(0xB4, 0xB4, 0xB4), // clActiveBorder
    RgbColour(0xF4, 0xF7, 0xFC), // clInactiveBorder
    RgbColour(0xAB, 0xAB, 0xAB), // clAppWorkSpace
    RgbColour(0x00, 0x78, 0xD7), // clHighlight
    RgbColour(0xFF, 0xFF, 0xFF), // clHighlightText
    RgbColour(0xF0, 0xF0, 0xF0), // clBtnFace
    RgbColour(0xA0, 0xA0, 0xA0), // clBtnShadow
    RgbColour(0x6D, 0x6D, 0x6D), // clGrayText
    RgbColour(0x00, 0x00, 0x00), // clBtnText
    RgbColour(0x00, 0x00, 0x00), // clInactiveCaptionText
    RgbColour(0xFF, 0xFF, 0xFF), // clBtnHighlight
    RgbColour(0x69, 0x69, 0x69), // cl3DDkShadow
    RgbColour(0xE3, 0xE3, 0xE3), // cl3DLight
    RgbColour(0x00, 0x00, 0x00), // clInfoText
    RgbColour(0xFF, 0xFF, 0xE1), // clInfoBk
    RgbColour(0xB5, 0xD5, 0xFF), // (unnamed)
    RgbColour(0x00, 0x66, 0xCC), // clHotLight
    RgbColour(0xB9, 0xD1, 0xEA), // clGradientActiveCaption
    RgbColour(0xD7, 0xE4, 0xF2), // clGradientInactiveCaption
    RgbColour(0x33, 0x99, 0xFF), // clMenuHighlight
    RgbColour(0xF0, 0xF0, 0xF0), // clMenuBar
};
} // namespace colour_values_detail

// The colour converted to RGB: a system colour becomes the value of its
// entry in the (fixed, Windows-default) system colour table; other values
// keep their low three bytes.
constexpr int ColorToRGB(int colour)
{
    if (colour < 0) {
        const int index = colour & 0xFF;
        return index < int(colour_values_detail::kSystemColours.size()) ? colour_values_detail::kSystemColours[index] : 0;
    }
    return colour & 0xFFFFFF;
}

// `first` blended towards `second`: the percent, taken as a byte, is
// limited to 0..100; 0 gives the first colour and 100 the second unchanged
// (system colours included); otherwise both are converted to RGB and each
// channel is (first * (100 - p) + second * p) div 100.
constexpr int MixColor(int first, int percent, int second)
{
    const int byte = percent & 0xFF;
    const int p = byte > 100 ? 100 : byte;
    if (p == 0)
        return first;
    if (p == 100)
        return second;
    const int a = ColorToRGB(first);
    const int b = ColorToRGB(second);
    const auto mix = [p](int x, int y) { return (x * (100 - p) + y * p) / 100; };
    return RgbColour(mix(RedOf(a), RedOf(b)), mix(GreenOf(a), GreenOf(b)), mix(BlueOf(a), BlueOf(b)));
}

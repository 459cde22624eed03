#pragma once
// Colours as records, settings and reference tables keep them: an integer
// $00BBGGRR (red in the low byte).

constexpr int RgbColour(int red, int green, int blue) { return red | (green << 8) | (blue << 16); }

constexpr int RedOf(int colour) { return colour & 0xFF; }
constexpr int GreenOf(int colour) { return (colour >> 8) & 0xFF; }
constexpr int BlueOf(int colour) { return (colour >> 16) & 0xFF; }

// `first` blended `percent` percent towards `second`, channel by channel:
// (first * (100 - p) + second * p) div 100, p kept within 0 .. 100.
constexpr int MixColor(int first, int percent, int second)
{
    const int p = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    const auto mix = [p](int a, int b) { return (a * (100 - p) + b * p) / 100; };
    return RgbColour(mix(RedOf(first), RedOf(second)), mix(GreenOf(first), GreenOf(second)),
                     mix(BlueOf(first), BlueOf(second)));
}

#ifndef VARNEK_CORE_FACE_LAYOUT_H
#define VARNEK_CORE_FACE_LAYOUT_H

// Where everything sits on the calculator's face. Sizes and positions are
// in twips, as the window is designed; the face picture is drawn 1:1 in
// pixels, so the window and the picture tools both go through
// twipsToPixels() to land on the same pixel grid.

#include <array>
#include <cmath>
#include <cstdint>

namespace varnek::face {

constexpr int TwipsPerPixel = 15;

// Nearest pixel; a box 3850 twips down (256 2/3 pixels) lands on 257.
constexpr int twipsToPixels(int twips) {
    return twips >= 0 ? (twips + TwipsPerPixel / 2) / TwipsPerPixel
                      : -((-twips + TwipsPerPixel / 2) / TwipsPerPixel);
}

// A window's geometry as it reports it in twips, single precision.
inline float pixelsToTwips(int pixels) {
    return static_cast<float>(pixels * TwipsPerPixel);
}

// Where a window placed at a computed number of twips lands: the nearest
// pixel, a value halfway between two going to the even one.
inline int nearestPixel(float twips) {
    return static_cast<int>(std::nearbyint(twips / static_cast<float>(TwipsPerPixel)));
}

struct TwipRect {
    int left;
    int top;
    int width;
    int height;
};

// The main window.
constexpr int OuterWidth = 4460;
constexpr int OuterHeight = 9000;
constexpr TwipRect Picture1{0, 0, 4350, 8715};
constexpr TwipRect Aff{800, 1200, 3000, 440};
constexpr TwipRect Label1{795, 1260, 165, 285};
constexpr TwipRect Enter{17800, 480, 795, 495};

// The face picture and the key cap, in pixels.
constexpr int FaceWidth = 290;
constexpr int FaceHeight = 581;
constexpr int KeyCapWidth = 42;
constexpr int KeyCapHeight = 23;

// The key boxes: five rows of four, each cell holding its key index.
constexpr int KeyBoxWidth = 630;
constexpr int KeyBoxHeight = 345;
constexpr std::array<int, 4> KeyColumnLefts{765, 1540, 2320, 3120};
constexpr std::array<int, 5> KeyRowTops{3850, 4740, 5620, 6510, 7400};
constexpr std::array<std::array<int, 4>, 5> KeyGrid{{
    {19, 18, 16, 12}, // C  +/-  %  /
    {7, 8, 9, 13},    //             x
    {4, 5, 6, 14},    //             -
    {1, 2, 3, 15},    //             +
    {17, 0, 10, 11},  // CE  0  .   =
}};

constexpr int KeyCount = 20;

constexpr TwipRect keyBox(int keyIndex) {
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 4; ++column)
            if (KeyGrid[row][column] == keyIndex)
                return {KeyColumnLefts[column], KeyRowTops[row], KeyBoxWidth, KeyBoxHeight};
    return {0, 0, 0, 0};
}

// The order in which Tab walks the key boxes, after Enter and Picture1.
constexpr std::array<int, KeyCount> KeyTabOrder{19, 17, 18, 16, 12, 0,  10, 11, 1, 2,
                                                3,  15, 4,  5,  6,  14, 7,  8,  9, 13};

// The legend printed on the face above each key, by key index.
constexpr std::array<const char*, KeyCount> KeyLegends{
    "0",      "1", "2",      "3",      "4",      "5", "6", "7",  "8",        "9",
    "\u00b7", "=", "\u00f7", "\u00d7", "\u2212", "+", "%", "CE", "+/\u2212", "C"};

} // namespace varnek::face

#endif

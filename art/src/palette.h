#ifndef VELDRAK_ART_PALETTE_H
#define VELDRAK_ART_PALETTE_H

// One palette for every picture, so the screens, the sprites and the icon read
// as one game. Light always comes from the upper left.

struct Colour {
  int r, g, b;
};

// A material's shades, darkest first.
struct Ramp {
  Colour shade[5];
};

namespace pal {

// Never used as a colour: it is the library's mask, see MaskColour().
constexpr Colour Ink{24, 18, 30};  // outlines everywhere

// Storm sky at dusk, top of the window down to the horizon.
constexpr Colour Sky[] = {{22, 20, 44},    {32, 28, 60},   {44, 38, 78},   {60, 50, 96},
                          {82, 62, 110},   {110, 76, 116}, {142, 92, 114}, {176, 112, 108},
                          {206, 138, 106}, {226, 170, 118}};
constexpr Ramp Cloud{{{30, 26, 52}, {44, 40, 72}, {62, 56, 94}, {88, 80, 122}, {128, 116, 156}}};
constexpr Ramp FarHill{
    {{58, 50, 88}, {70, 60, 102}, {84, 72, 116}, {102, 86, 128}, {124, 104, 140}}};
constexpr Ramp NearHill{{{34, 46, 58}, {42, 58, 66}, {52, 72, 72}, {66, 88, 78}, {84, 106, 86}}};
constexpr Ramp Grass{{{34, 56, 40}, {48, 76, 46}, {66, 100, 54}, {90, 126, 62}, {124, 152, 76}}};
constexpr Ramp Dirt{{{70, 50, 42}, {96, 70, 52}, {124, 94, 66}, {152, 120, 84}, {180, 150, 106}}};
constexpr Ramp Stone{
    {{58, 54, 68}, {96, 92, 104}, {134, 128, 134}, {172, 166, 162}, {210, 204, 190}}};
constexpr Ramp Wood{{{52, 34, 30}, {82, 54, 40}, {112, 76, 50}, {146, 102, 62}, {178, 132, 80}}};
constexpr Ramp Iron{
    {{48, 50, 64}, {78, 82, 98}, {112, 118, 134}, {150, 156, 170}, {196, 202, 212}}};
constexpr Ramp Skin{
    {{120, 70, 58}, {164, 104, 80}, {204, 140, 104}, {232, 178, 134}, {246, 210, 170}}};
constexpr Ramp Tunic{{{70, 30, 36}, {108, 42, 42}, {146, 60, 50}, {180, 86, 60}, {206, 118, 78}}};
constexpr Ramp Cloth{{{44, 40, 44}, {70, 64, 58}, {98, 88, 70}, {126, 114, 86}, {152, 140, 104}}};
constexpr Ramp Hair{{{40, 26, 22}, {66, 42, 28}, {96, 62, 36}, {124, 86, 48}, {150, 110, 62}}};
constexpr Ramp Gold{{{96, 58, 30}, {150, 96, 40}, {200, 144, 52}, {234, 190, 84}, {250, 228, 150}}};
constexpr Ramp Ember{{{60, 40, 44}, {120, 56, 40}, {196, 92, 44}, {240, 150, 60}, {255, 220, 120}}};
constexpr Ramp Soot{{{22, 20, 26}, {38, 34, 40}, {56, 52, 58}, {80, 76, 80}, {112, 108, 110}}};
constexpr Ramp Smoke{
    {{64, 60, 72}, {88, 84, 96}, {112, 108, 118}, {140, 136, 144}, {170, 166, 172}}};

// Lightning, dim to white-hot.
constexpr Ramp Bolt{
    {{58, 70, 160}, {96, 120, 220}, {150, 180, 250}, {206, 222, 255}, {255, 255, 255}}};

constexpr Colour Window{250, 206, 110};  // lit cottage windows
constexpr Colour Flower{236, 214, 120};
constexpr Colour FlowerRed{204, 86, 80};

// Parchment: the game prints its numbers on exactly TextBackground, so the
// panels behind them are that colour and the rest of the parchment is built
// around it.
constexpr Colour TextBackground{232, 242, 151};
constexpr Colour ParchmentShade{200, 206, 122};
constexpr Colour ParchmentDeep{158, 150, 92};
constexpr Colour InkText{58, 36, 30};
constexpr Colour InkFaint{120, 92, 60};

}  // namespace pal

#endif

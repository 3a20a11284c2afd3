/*
 * Draws the lid's print with OpenCV shapes and turns it into a tracker reference or a printable
 * page. Canvas takes positions and sizes as fractions of its side, so the layout scales with the
 * picture. Draw passes one canvas and one random generator through Border, Decor and Pizza: an
 * added, removed or moved random draw changes everything drawn after it, and later shapes cover
 * earlier ones. Reference shrinks a larger Draw, while Page pastes one at its size in millimetres.
 */
#include "engine/ar/BoxPrint.h"

#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "engine/ar/CvPicture.h"

namespace engine::ar {
namespace {

// Colours in RGB order (the pictures are RGB). The runners' own colours (bright green,
// blue, yellow, red) are left out, so that the runners stand out on the print.
const cv::Scalar kCardboard(214, 176, 122);
const cv::Scalar kInk(46, 30, 24);
const cv::Scalar kCream(250, 238, 214);
const cv::Scalar kCrust(196, 122, 54);
const cv::Scalar kCheese(246, 204, 132);
const cv::Scalar kSauce(170, 48, 30);
const cv::Scalar kPepperoni(128, 30, 26);
const cv::Scalar kOlive(36, 30, 34);
const cv::Scalar kBasil(34, 96, 52);
const cv::Scalar kMushroom(226, 214, 196);
const cv::Scalar kPurple(110, 46, 120);
const cv::Scalar kTeal(20, 110, 120);
const cv::Scalar kOrange(230, 110, 30);

// Maps the unit square, with y pointing down, to pixels. Shapes may reach past its edges, where
// OpenCV clips them.
class Canvas {
 public:
  explicit Canvas(int side) : side_(side), image_(side, side, CV_8UC3, kCardboard) {}

  cv::Point At(double x, double y) const {
    return {static_cast<int>(std::lround(x * side_)), static_cast<int>(std::lround(y * side_))};
  }
  // At least one pixel, so fine detail survives at small sizes: 0.002 of a 64-pixel side rounds to
  // 0 and becomes 1.
  int Len(double d) const { return std::max(1, static_cast<int>(std::lround(d * side_))); }
  cv::Mat& image() { return image_; }

  void Disc(double x, double y, double r, const cv::Scalar& c) {
    cv::circle(image_, At(x, y), Len(r), c, cv::FILLED, cv::LINE_AA);
  }
  void Ring(double x, double y, double r, double w, const cv::Scalar& c) {
    cv::circle(image_, At(x, y), Len(r), c, Len(w), cv::LINE_AA);
  }
  void Rect(double x, double y, double w, double h, const cv::Scalar& c) {
    cv::rectangle(image_, At(x, y), At(x + w, y + h), c, cv::FILLED, cv::LINE_AA);
  }
  // rx and ry are half axes, and angle is in degrees as OpenCV takes it, unlike the turn of Star,
  // which is in radians.
  void Oval(double x, double y, double rx, double ry, double angle, const cv::Scalar& c) {
    cv::ellipse(image_, At(x, y), cv::Size(Len(rx), Len(ry)), angle, 0, 360, c, cv::FILLED, cv::LINE_AA);
  }
  void Poly(const std::vector<cv::Point2d>& points, const cv::Scalar& c) {
    std::vector<cv::Point> p;
    for (const auto& q : points) p.push_back(At(q.x, q.y));
    cv::fillPoly(image_, std::vector<std::vector<cv::Point>>{p}, c, cv::LINE_AA);
  }
  void Line(double x0, double y0, double x1, double y1, double w, const cv::Scalar& c) {
    cv::line(image_, At(x0, y0), At(x1, y1), c, Len(w), cv::LINE_AA);
  }
  // Text centred on (x, y), `height` the capitals' height.
  void Text(const std::string& text, double x, double y, double height, double weight, const cv::Scalar& c,
            int font = cv::FONT_HERSHEY_DUPLEX) {
    const int thickness = Len(weight);
    int base = 0;
    // Measured at scale 1 first because a font's scale is not a pixel size: if capitals are 20
    // pixels high at scale 1 and 40 are wanted, the scale is 2.
    const cv::Size unit = cv::getTextSize(text, font, 1.0, thickness, &base);
    const double scale = height * side_ / std::max(1, unit.height);
    const cv::Size size = cv::getTextSize(text, font, scale, thickness, &base);
    // putText starts at the left end of the baseline, so the origin goes half the width left of
    // the centre and half the height below it.
    const cv::Point origin(At(x, y).x - size.width / 2, At(x, y).y + size.height / 2);
    cv::putText(image_, text, origin, font, scale, c, thickness, cv::LINE_AA);
  }
  // Tips at r alternate with notches at 0.45 r, so 5 points make 10 corners, 36 degrees apart.
  void Star(double x, double y, double r, int points, double turn, const cv::Scalar& c) {
    std::vector<cv::Point2d> p;
    for (int i = 0; i < points * 2; ++i) {
      const double a = turn + i * CV_PI / points;
      const double rr = i % 2 == 0 ? r : r * 0.45;
      p.emplace_back(x + rr * std::cos(a), y + rr * std::sin(a));
    }
    Poly(p, c);
  }

 private:
  int side_;
  cv::Mat image_;
};

// The border: stripes of uneven widths and colours on each side, so no side looks
// like another.
void Border(Canvas& c, cv::RNG& rng) {
  const cv::Scalar colours[] = {kInk, kCream, kSauce, kTeal, kPurple, kOrange, kCrust};
  const double band = 0.07;
  for (int side = 0; side < 4; ++side) {
    double along = 0.0;
    // The last stripe may run past the end of its side; the clipping cuts it off.
    while (along < 1.0) {
      const double w = rng.uniform(0.012, 0.05);
      const cv::Scalar colour = colours[rng.uniform(0, 7)];
      // Between 0.0315 and 0.07 deep, so the stripes' inner ends are ragged but stay within the
      // band.
      const double d = rng.uniform(band * 0.45, band);
      switch (side) {
        case 0:
          c.Rect(along, 0.0, w, d, colour);
          break;
        case 1:
          c.Rect(1.0 - d, along, d, w, colour);
          break;
        case 2:
          // The bottom and left sides run backwards, so the stripes go round the lid clockwise
          // from the top left corner.
          c.Rect(1.0 - along - w, 1.0 - d, w, d, colour);
          break;
        default:
          c.Rect(0.0, 1.0 - along - w, d, w, colour);
          break;
      }
      along += w;
    }
  }
  c.Rect(band, band, 1.0 - 2 * band, 0.006, kInk);
  c.Rect(band, 1.0 - band - 0.006, 1.0 - 2 * band, 0.006, kInk);
  c.Rect(band, band, 0.006, 1.0 - 2 * band, kInk);
  c.Rect(1.0 - band - 0.006, band, 0.006, 1.0 - 2 * band, kInk);
}

// Built from the bottom up: outline, crust, sauce, cheese, cuts, toppings. The toppings come last
// and so lie over the cuts.
void Pizza(Canvas& c, cv::RNG& rng) {
  const double cx = 0.5, cy = 0.53, r = 0.29;
  c.Disc(cx, cy, r + 0.012, kInk);
  c.Disc(cx, cy, r, kCrust);
  c.Disc(cx, cy, r * 0.86, kSauce);
  // Melted cheese: overlapping blobs leave sauce showing between them.
  for (int i = 0; i < 38; ++i) {
    const double a = rng.uniform(0.0, 2 * CV_PI);
    // The square root spreads the blobs evenly over the disc; a plain uniform radius would put
    // half of them in the inner quarter of the area. Centres stay within 0.74 r, about 0.215, so
    // even a blob of 0.055 ends at 0.27, inside the crust's 0.29.
    const double d = std::sqrt(rng.uniform(0.0, 1.0)) * r * 0.74;
    c.Oval(cx + d * std::cos(a), cy + d * std::sin(a), rng.uniform(0.02, 0.055), rng.uniform(0.015, 0.04),
           rng.uniform(0.0, 180.0), kCheese);
  }
  // Slices.
  for (int i = 0; i < 8; ++i) {
    // Eight cuts 45 degrees apart; the extra 0.2 radians keeps them off the horizontal and
    // vertical.
    const double a = i * CV_PI / 4 + 0.2;
    c.Line(cx, cy, cx + r * std::cos(a), cy + r * std::sin(a), 0.004, kInk);
  }
  for (int i = 0; i < 26; ++i) {
    const double a = rng.uniform(0.0, 2 * CV_PI);
    const double d = std::sqrt(rng.uniform(0.0, 1.0)) * r * 0.76;
    const double x = cx + d * std::cos(a), y = cy + d * std::sin(a);
    // The upper bound is exclusive for whole numbers: this gives 0 to 3, and 3 falls to the
    // default.
    switch (rng.uniform(0, 4)) {
      case 0: {  // pepperoni with a few dark spots
        const double pr = rng.uniform(0.018, 0.03);
        c.Disc(x, y, pr, kPepperoni);
        // A spot's centre is at most 0.6 pr off on each axis, 0.85 pr on the diagonal, so with its
        // radius of 0.15 pr it just stays on the slice.
        for (int k = 0; k < 3; ++k)
          c.Disc(x + rng.uniform(-pr, pr) * 0.6, y + rng.uniform(-pr, pr) * 0.6, pr * 0.15, kInk);
        break;
      }
      case 1:  // olive ring
        c.Ring(x, y, rng.uniform(0.008, 0.013), 0.006, kOlive);
        break;
      case 2:  // basil leaf with its vein
      {
        const double angle = rng.uniform(0.0, 180.0);
        c.Oval(x, y, 0.026, 0.011, angle, kBasil);
        const double rad = angle * CV_PI / 180.0;
        // The vein follows the leaf's long axis and stops short of the tips, 0.022 against 0.026.
        // With y pointing down, this angle turns the same way as the ellipse's.
        c.Line(x - 0.022 * std::cos(rad), y - 0.022 * std::sin(rad), x + 0.022 * std::cos(rad),
               y + 0.022 * std::sin(rad), 0.002, kCheese);
        break;
      }
      default: {  // mushroom slice
        const double s = rng.uniform(0.012, 0.02);
        // Cap and stem overlap in one colour and so read as one shape; the thin line then marks
        // the cap's lower edge.
        c.Oval(x, y - s * 0.3, s * 1.3, s * 0.8, 0, kMushroom);
        c.Rect(x - s * 0.35, y - s * 0.2, s * 0.7, s * 1.1, kMushroom);
        c.Line(x - s, y - s * 0.2, x + s, y - s * 0.2, 0.002, kCrust);
        break;
      }
    }
  }
}

void Decor(Canvas& c, cv::RNG& rng) {
  // The name and the title bands: the lid's top edge is the side with the name.
  c.Rect(0.1, 0.09, 0.8, 0.13, kInk);
  c.Text("ZUMI", 0.5, 0.155, 0.085, 0.016, kCream, cv::FONT_HERSHEY_TRIPLEX);
  c.Star(0.18, 0.155, 0.04, 5, 0.3, kOrange);
  c.Star(0.82, 0.155, 0.03, 6, 0.1, kCheese);
  c.Text("RUNNER  QUIZ", 0.5, 0.875, 0.04, 0.008, kInk);
  c.Text("hot & fast", 0.21, 0.8, 0.022, 0.004, kPurple, cv::FONT_HERSHEY_SCRIPT_COMPLEX);
  c.Text("No. 7", 0.83, 0.29, 0.024, 0.005, kTeal);
  // Tiles of a checker in one corner, dots in another, triangles, zigzags.
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 3; ++j) {
      if ((i + j) % 2 == 0) c.Rect(0.1 + i * 0.022, 0.25 + j * 0.022, 0.022, 0.022, kTeal);
    }
  }
  // The size cycles through four values over rows of three, so the rows differ: the first has
  // radii 0.004, 0.006 and 0.008, the second starts at 0.010.
  for (int i = 0; i < 9; ++i)
    c.Disc(0.83 + 0.025 * (i % 3), 0.72 + 0.025 * (i / 3), 0.004 + 0.002 * (i % 4), kPurple);
  for (int i = 0; i < 6; ++i) {
    const double x = 0.12 + i * 0.016;
    // Each stroke ends at the height where the next begins, 0.69 and 0.71 in turn, so the six join
    // into one zigzag.
    c.Line(x, 0.69 + (i % 2) * 0.02, x + 0.016, 0.69 + ((i + 1) % 2) * 0.02, 0.004, kSauce);
  }
  c.Poly({{0.86, 0.40}, {0.9, 0.47}, {0.83, 0.46}}, kPurple);
  c.Poly({{0.1, 0.47}, {0.15, 0.43}, {0.14, 0.53}}, kOrange);
  // Small marks scattered over the cardboard outside the pizza.
  for (int placed = 0; placed < 70;) {
    const double x = rng.uniform(0.1, 0.9), y = rng.uniform(0.24, 0.86);
    // The pizza's outline has a radius of 0.302, so centres keep 0.018 clear of it. A longer mark
    // may still reach in, and Pizza, drawn afterwards, covers that part.
    if (std::hypot(x - 0.5, y - 0.53) < 0.32) continue;
    ++placed;
    switch (rng.uniform(0, 3)) {
      case 0:
        c.Star(x, y, rng.uniform(0.008, 0.016), rng.uniform(4, 7), rng.uniform(0.0, 3.0), kInk);
        break;
      case 1:
        c.Disc(x, y, rng.uniform(0.003, 0.008), kSauce);
        break;
      default:
        c.Line(x, y, x + rng.uniform(-0.02, 0.02), y + rng.uniform(-0.02, 0.02), 0.003, kTeal);
        break;
    }
  }
}

}  // namespace

CameraPicture BoxPrint::Draw(int side) {
  // A side below 64 still gives a 64-pixel picture, so callers must not take the result's size for
  // granted.
  Canvas canvas(std::max(side, 64));
  cv::RNG rng(0x5A11u);  // fixed: the same print at every size and on every machine
  Border(canvas, rng);
  Decor(canvas, rng);
  Pizza(canvas, rng);
  return PictureOf(canvas.image());
}

CameraPicture BoxPrint::Reference(int side) {
  // Drawn three times larger so that INTER_AREA averages blocks of 3 x 3 pixels into one: a side
  // of 480 is drawn at 1440.
  const CameraPicture large = Draw(std::max(side, 64) * 3);
  cv::Mat small;
  cv::resize(ViewOf(large), small, cv::Size(side, side), 0, 0, cv::INTER_AREA);
  return PictureOf(small);
}

CameraPicture BoxPrint::Page(int dpi) {
  dpi = std::clamp(dpi, 50, 600);
  // An inch is 25.4 mm, so the 180 mm print at 300 dpi is 2126 pixels wide.
  const auto px = [dpi](double mm) { return static_cast<int>(std::lround(mm / 25.4 * dpi)); };
  cv::Mat page(px(297.0), px(210.0), CV_8UC3, cv::Scalar(255, 255, 255));
  const int side = px(kPrintedMillimetres);
  const CameraPicture print = Draw(side);
  const int x = (page.cols - side) / 2;
  // The print covers 40 to 220 mm from the top, which leaves room for the caption at 28 mm and
  // those at 236 and 244 mm.
  const int y = px(40.0);
  ViewOf(print).copyTo(page(cv::Rect(x, y, side, side)));
  // Cutting marks at the corners, just outside the print.
  const int mark = px(8.0), gap = px(2.0), w = std::max(1, px(0.3));
  const cv::Scalar ink(60, 60, 60);
  for (const int cx : {x, x + side}) {
    for (const int cy : {y, y + side}) {
      // The signs point away from the print, so the marks run from 2 to 10 mm outside each corner
      // and leave the print itself clear.
      const int sx = cx == x ? -1 : 1, sy = cy == y ? -1 : 1;
      cv::line(page, {cx + sx * gap, cy}, {cx + sx * (gap + mark), cy}, ink, w);
      cv::line(page, {cx, cy + sy * gap}, {cx, cy + sy * (gap + mark)}, ink, w);
    }
  }
  // Centres a line across the page; mm is the baseline's distance from the top and height the
  // capitals' height, also in millimetres.
  const auto caption = [&](const std::string& text, double mm, double height) {
    int base = 0;
    const int thickness = std::max(1, px(0.4));
    const double scale =
        px(height) /
        static_cast<double>(cv::getTextSize("A", cv::FONT_HERSHEY_DUPLEX, 1.0, thickness, &base).height);
    const cv::Size size = cv::getTextSize(text, cv::FONT_HERSHEY_DUPLEX, scale, thickness, &base);
    cv::putText(page, text, {(page.cols - size.width) / 2, px(mm)}, cv::FONT_HERSHEY_DUPLEX, scale, ink,
                thickness, cv::LINE_AA);
  };
  caption("ZUMI RUNNER QUIZ - THE PIZZA BOX FOR THE AR VIEW", 28.0, 5.0);
  caption("Print at 100 %, cut along the marks, lay it flat (or glue it on a box)", 236.0, 3.6);
  caption("and point the camera at it in the game's AR view.", 244.0, 3.6);
  return PictureOf(page);
}

}  // namespace engine::ar

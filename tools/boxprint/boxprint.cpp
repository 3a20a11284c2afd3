// zumi-boxprint OUTDIR: draws the pizza box's print into OUTDIR: PizzaBoxTop.png
// (the picture the AR view looks for) and PizzaBoxPage.png (an A4 page at 300 dpi
// to print and put on a box).
// zumi-boxprint --clip FILE.avi: writes a short clip of the print coming into view,
// leaving and coming back, to try the AR view with --camera-file.
#include <filesystem>
#include <iostream>
#include <string>

#include "engine/ar/BoxPrint.h"
#include "engine/ar/DemoClip.h"
#include "engine/ar/FrameSource.h"
#include "engine/ar/PictureFiles.h"

int main(int argc, char** argv) {
  const bool clip = argc == 3 && std::string(argv[1]) == "--clip";
  if (argc != 2 && !clip) {
    std::cerr << "usage: zumi-boxprint OUTDIR\n       zumi-boxprint --clip FILE.avi\n";
    return 2;
  }
  try {
    if (clip) {
      engine::ar::WriteClip(argv[2], engine::ar::DemoClip::Frames(), engine::ar::DemoClip::kFps);
      return 0;
    }
    const std::filesystem::path out = argv[1];
    engine::ar::SavePicture(engine::ar::BoxPrint::Reference(), out / "PizzaBoxTop.png");
    engine::ar::SavePicture(engine::ar::BoxPrint::Page(300), out / "PizzaBoxPage.png");
  } catch (const std::exception& e) {
    std::cerr << "zumi-boxprint: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

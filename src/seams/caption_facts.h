// What a check learns of a caption from the fonts: the scripts no font
// draws, and how far its text passes its box.
#pragma once

#include <string>
#include <vector>

// One script of a caption that no installed font has, with the characters
// of it the caption holds (marks together with their letters' script), in
// the order they first come.
struct TMissingScript {
  std::string Script;   // its English name, e.g. "Thai"
  std::string Package;  // a Debian package of fonts that draws it; "" elsewhere
  std::u32string Characters;
};

// A caption laid out in its box as it is drawn; how many pixels its text
// passes the box, 0 where it fits.
struct TCaptionFit {
  int Below = 0;  // ink past the bottom edge: marks cut or lines lost
  int Wider = 0;  // a line that cannot wrap passes the box's width by this much
};

// A caption to lay out: its face, height and weight, and its box.
struct TCaptionBox {
  std::string FaceName;
  int PixelHeight = 16;
  bool Bold = false;
  int Width = 0;
  int Height = 0;
};

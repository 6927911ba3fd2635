// The network sheets of a drawing as one DXF file for CAD: every case's sheet
// in the network's own metres, the sheets side by side, with the labels where
// the painted sheet placed them.
#pragma once

#include <string>
#include <vector>

#include "drawing/drawing_input.h"

namespace pna::drawing {

// The layers of the file.
inline const char* kPipeLayer = "管路";
inline const char* kNodeLayer = "節点";
inline const char* kNoteLayer = "注記";
inline const char* kDeviceLayer = "機器";
inline const char* kFrameLayer = "図枠";

// The sheet's frame and title block, in millimetres on the sheet.
struct SheetFrame {
    double left = 0, top = 0, width = 0, height = 0;                          // the frame
    double title_left = 0, title_top = 0, title_width = 0, title_height = 0;  // the title block
};

// A DXF file of release 12 (AC1009), which every CAD program reads: lines,
// circles, closed polylines and texts on the five layers, in metres. Its texts
// are in code page 932 ($DWGCODEPAGE ANSI_932), the code page Japanese CAD
// programs read DXF text in; a character CP932 cannot hold becomes "?". Each
// case's sheet stands to the right of the one before. A sheet coloured by value
// gives its node circles and pipe lines the classes' colours and writes the
// classes' legend on the frame's layer; a sheet's index of labels stands
// under its frame. Throws std::runtime_error
// when the file cannot be made.
std::string dxf_network_sheets(const std::vector<NetworkSheet>& sheets, const SheetFrame& frame,
                               const std::string& project, const std::string& data_file,
                               const std::string& date);

}  // namespace pna::drawing

#pragma once
// Reader of the building element file: the room boxes with their contents,
// the plane rectangular elements of the seven classifications, the shading
// devices and a last section of spare rectangles.
//
// Layout: a header line of ten 4-column counts N1..N10, then ten sections in
// this order, the k-th record of a section being number k:
//   N1 rooms (1 line), N2 exterior elements (3 lines), N3 windows (2),
//   N4 interior walls (3), N5 interior openings (2), N6 interior slabs (2),
//   N7 oriented exterior elements (2), N8 adiabatic elements (2),
//   N9 shading devices (1), N10 spare rectangles (1; read only when N9 is
//   not 0, and not kept).
// A count of 0 or less means no lines. The first line of every record shares
// one grid: a label in 1-13, six 8-column reals in 14-61 (corners x1, y1, z1,
// x2, y2, z2 in m, 3 implied decimals), then 62-71, 72-83 and 84-88 (the room
// record has a 10-column real in 84-93 instead). Line 2 of an element holds
// its construction (17-21) and, for exterior elements and windows, its
// shading device (37-41) and two unused integers (58-61, 75-78); line 3 of
// exterior elements and interior walls lists up to eleven contained openings
// in 4-column fields from column 18.
//
// The reader keeps the fields as the file gives them (tilts and the azimuth
// of oriented exterior elements in degrees, the contents heat capacity in
// kJ/(m3 K)) and each device's line; the preparation of the elements derives
// tilts in radians, view factors and contents capacities, and checks every
// device against the elements under it.

#include <string>

#include "common/fixed_field.h"
#include "model/building_model.h"

namespace hamsim {

/// Openings line 3 of an element record holds: eleven 4-column fields in
/// columns 18-61. (A building file's elements hold any number.)
inline constexpr int kColumnOpeningsPerElement = 11;

/// A classification's name for messages ("window"); "element" outside 1..7.
const char* ElementClassName(int classification);

/// How far the reader came: the records read whole before a stop, so that
/// the preparation can derive, warn and check in the order of the file.
struct ElementFileProgress {
  int roomsRead = 0;
  int devicesRead = 0;
  bool complete = false;  // the whole file was read without an error
};

/// Reads the open element file into the rooms, elements and shading devices
/// of `model` and sets `roomCount`, `elementCount` and `shadingDeviceCount`
/// (counts of 0 or less held as 0). Returns true when the file was read
/// whole; otherwise *err holds one line naming the file and line:
///  - a missing record or a field that is not a number of its kind;
///  - a construction number below 0, a shading device or opening number
///    beyond the records the header announces.
/// The tables take as many records as the header's 4-column counts announce.
/// `*progress` tells what was read either way.
bool ReadElementFile(InputFile& file, BuildingModel& model,
                     ElementFileProgress* progress, std::string* err);

}  // namespace hamsim

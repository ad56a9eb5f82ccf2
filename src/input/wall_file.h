#pragma once
// Reader of the wall construction file: the layered constructions of the
// building, as written.
//
// The file holds one record per construction number, read until it ends:
//   - a fixed part of 10 lines: a header (kind, solar absorptance and
//     emissivity of both sides, surface moisture coefficients, layer count),
//     eight lines of twelve 10-column layer fields (type, divisions,
//     thickness, conductivity, the two heat capacity factors, moisture
//     conductivity and capacity) and a separator;
//   - for a construction with a cavity layer (type 3, 4 or 5 with divisions)
//     a cavity block: 7 lines (face emissivities, face conductances, air
//     velocity, closed flag, separator), 9 for glazing, whose block starts
//     with the layers' solar absorptance and transmittance.
// A record cut short keeps what was read, with `fixedPartComplete` false,
// and ends the table; a construction number beyond the table reads as an
// empty construction.
//
// The reader fills the fields as written, in the file's units; where set-up
// later converts a value, the reader fills its `...Read` field. The cell
// coefficients, the scaled moisture coefficients, the halved face
// conductances, the cavities and the solar fields are derived afterwards
// (`PrepareConstructions`, `PrepareSolarOptics`).

#include <ostream>
#include <string>

#include "common/fixed_field.h"
#include "model/building_model.h"

namespace hamsim {

/// Layers a wall file record holds: its layer lines have twelve 10-column
/// fields. (A building file's constructions hold any number.)
inline constexpr int kColumnLayers = 12;

/// Reads the open wall file into `model.constructions`. Returns true when
/// the run may go on.
///  - A field that is not a number of its kind, or a glazing cavity without
///    a layer on both sides, stops at once: false with the one-line report in
///    *err.
///  - Layer data that disagree with the layer count (error 101) or cavity
///    divisions that do not suit the cavity type (error 102) are written to
///    `console` as message groups; every record is still read and
///    checked, then the result is false with *err left empty.
bool ReadWallFile(InputFile& file, BuildingModel& model, std::ostream& console,
                  std::string* err);

}  // namespace hamsim

#pragma once
// `hamsim convert`: between a case folder (t.dat and its six files) and a
// building file.
//
//   folder -> NAME.toml  the control file and the five building files read
//                        as a run reads them (no preparation), written as a
//                        building file whose weather is the folder's weather
//                        file, named relative to the building file;
//   NAME.toml -> folder  the building file read, its weather copied into the
//                        folder as weather.dat (an EPW file converted, its
//                        site facts completing the site), and t.dat,
//                        wall.dat, element.dat, room.dat, airflow.dat and
//                        schedule.dat written.
// Either way the written input fills the same model tables as the input it
// came from, so a run of it gives the same results to the last digit. A
// value that cannot be written exactly (a number too long for its columns)
// is named in a warning line; what a building file cannot express refuses
// the conversion.

#include <ostream>
#include <string>

namespace hamsim {

/// Converts `from` into `to` (a building file when `to` ends in ".toml",
/// else a folder). Each file is written whole. An existing building file,
/// or a folder that holds any file of a case, is replaced only with
/// `force`; an output that is one of the inputs never. Says what it wrote
/// on `out`, faults and warnings on `errors`. Returns the exit status: 0, 1
/// on a fault, 2 when the two arguments do not make a conversion.
int ConvertCase(const std::string& from, const std::string& to, bool force,
                std::ostream& out, std::ostream& errors);

}  // namespace hamsim

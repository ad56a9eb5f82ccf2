#pragma once
// The layout of a result record, shared by the run that writes the result
// file and the reports that read it back. A record is one line of fixed
// columns: month, day and hour (3 columns each); the outdoor temperature
// (degC), relative humidity (%) and humidity ratio (g/kg) (6 columns each);
// a blank; then five quantities of every room (10 columns each), quantity by
// quantity: all air temperatures, then all relative humidities, and so on.
// Reals have 2 decimals; a value too wide for its field is asterisks.

#include <cstddef>

namespace hamsim {

inline constexpr int kRecordTimeWidth = 3;
inline constexpr int kRecordOutdoorWidth = 6;
inline constexpr int kRecordRoomWidth = 10;
inline constexpr int kRecordDecimals = 2;

/// The five values of a room in a record, in the record's order.
enum RoomQuantity : int {
  kAirTemperature = 0,  // degC
  kRelativeHumidity,    // %
  kHumidityRatio,       // g/kg
  kSensibleLoad,        // W
  kLatentLoad,          // W
  kRoomQuantities
};

/// The first column (from 1) of the outdoor values and of the rooms' values.
inline constexpr int kRecordOutdoorColumn = 3 * kRecordTimeWidth + 1;
inline constexpr int kRecordRoomColumn =
    kRecordOutdoorColumn + 3 * kRecordOutdoorWidth + 1;

/// The length of a record of `roomCount` rooms, without its line end.
constexpr std::size_t RecordWidth(int roomCount) {
  return static_cast<std::size_t>(kRecordRoomColumn - 1) +
         static_cast<std::size_t>(kRoomQuantities) * kRecordRoomWidth *
             static_cast<std::size_t>(roomCount);
}
static_assert(RecordWidth(1) == 28 + 50);

}  // namespace hamsim

#include "convert/column_writer.h"

#include <gtest/gtest.h>

#include <memory>

namespace hamsim {
namespace {

// Each table at its column limit fits; one more is refused, naming the table
// of the building file, the number found and the limit. The first table
// that does not fit is the one named.
TEST(ColumnCapacityRefusal, NamesTheFirstTableBeyondItsColumns) {
  auto model = std::make_unique<BuildingModel>();
  model->roomCount = kColumnRooms;
  model->elementCount[kWindow] = kColumnElementsOfAClass;
  model->shadingDeviceCount = kColumnShadingDevices;
  model->constructions.resize(kColumnConstructions + 1);
  for (int k = 1; k <= kColumnConstructions; ++k) {
    model->constructions[k].layerCount = 1;
  }
  EXPECT_EQ(ColumnCapacityRefusal(*model, BuildingNames{}), "");

  model->shadingDeviceCount = kColumnShadingDevices + 1;
  EXPECT_EQ(ColumnCapacityRefusal(*model, BuildingNames{}),
            "overhangs: 10000 overhangs, and the column files of a case folder "
            "hold at most 9999 (the element file counts them in 4 columns); "
            "run the building file itself");
  model->elementCount[kWindow] = kColumnElementsOfAClass + 1;
  EXPECT_EQ(ColumnCapacityRefusal(*model, BuildingNames{}),
            "elements: 10000 elements of type \"window\", and the column files "
            "of a case folder hold at most 9999 (the element file counts each "
            "type in 4 columns); run the building file itself");
  model->roomCount = kColumnRooms + 1;
  EXPECT_EQ(ColumnCapacityRefusal(*model, BuildingNames{}),
            "rooms: 1000 rooms, and the column files of a case folder hold at "
            "most 999 (the airflow and schedule files number them in 3 "
            "columns); run the building file itself");
  model->constructions[kColumnConstructions + 1].layerCount = 1;
  EXPECT_EQ(ColumnCapacityRefusal(*model, BuildingNames{}),
            "constructions: 1000 constructions, and the column files of a case "
            "folder hold at most 999 (the wall file numbers them in 3 "
            "columns); run the building file itself");
}

// An element's openings go on one line of eleven fields: a wall holding
// more is refused by its key path (by its type and number when unnamed);
// openings slots left 0 count for nothing.
TEST(ColumnCapacityRefusal, NamesAWallHoldingMoreOpeningsThanItsLine) {
  auto model = std::make_unique<BuildingModel>();
  model->elementCount[kInteriorWall] = 2;
  model->elements[kInteriorWall].resize(2);
  BuildingElement& wall = model->elements[kInteriorWall][2];
  for (int k = 1; k <= kColumnOpeningsPerElement + 3; ++k) {
    wall.openings[k] = k % 4 == 0 ? 0 : k;  // 11 held, 3 empty slots
  }
  BuildingNames names;
  EXPECT_EQ(ColumnCapacityRefusal(*model, names), "");
  wall.openings[4] = 4;
  EXPECT_EQ(ColumnCapacityRefusal(*model, names),
            "interior wall 2: 12 openings, and the column files of a case "
            "folder hold at most 11 (the element file's openings line holds "
            "11 fields of 4 columns); run the building file itself");
  names.elements[{kInteriorWall, 2}] = "hall partition";
  EXPECT_EQ(ColumnCapacityRefusal(*model, names),
            "elements.\"hall partition\".openings: 12 openings, and the "
            "column files of a case folder hold at most 11 (the element "
            "file's openings line holds 11 fields of 4 columns); run the "
            "building file itself");
}

}  // namespace
}  // namespace hamsim

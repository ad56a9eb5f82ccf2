// Fuzz target: the airflow file of a building of three rooms.

#include <memory>

#include "fuzz_support.h"
#include "input/usage_files.h"

using namespace hamsim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto model = std::make_unique<BuildingModel>();
  ResetBuildingModel(*model);
  model->roomCount = 3;
  InputFile file;
  fuzz::OpenText(file, "airflow.dat", fuzz::AsText(data, size));
  std::string err;
  if (!ReadAirflowFile(file, *model, &err)) fuzz::RequireOneLine(err);
  return 0;
}

// Reads the occupant of the rooms' comfort from the building file:
// [comfort] (metabolic rate, external work, the air speed past the body and
// the clothing of each month). Without the table the occupant keeps its
// defaults.
#include <vector>

#include "input/building_reader.h"
#include "input/building_words.h"

namespace hamsim::building_reader {

namespace {

// Reads the twelve monthly clothing values; without the key each month keeps its value, and the
// key's place in the table is noted for it so that later checks can still point somewhere.
bool ReadClothing(Reader& rd, const TomlTable& t, Occupant& o) {
  const char* key = "clothing_clo";
  const toml::node* node = t.table->get(key);
  if (node == nullptr) {
    for (int m = 1; m <= kMonthsPerYear; ++m) NoteKey(rd.r, t, key, &o.clothing[m]);
    return true;
  }
  const std::string path = KeyPath(t.path, key);
  std::vector<double> values;
  // On success the node is an array of twelve numbers, which is why the items can be taken from it
  // below without a check.
  if (!Numbers(rd.r, *node, path, kMonthsPerYear, &values)) return false;
  for (int m = 1; m <= kMonthsPerYear; ++m) {
    const toml::node& item = *node->as_array()->get(m - 1);
    const std::string itemPath = IndexPath(path, m - 1);
    o.clothing[m] = static_cast<float>(values[m - 1]);
    // The negated test also refuses NaN; the allowed range is above 0 up to kHighestClothing.
    if (!(o.clothing[m] > 0.0f && o.clothing[m] <= kHighestClothing)) {
      return FailValue(rd.r, item, itemPath,
                       "the clothing insulation must be above 0 and at most " +
                           ValueWords(kHighestClothing) + " clo");
    }
    NotePlace(*rd.r.places, &o.clothing[m], PlaceOf(item, itemPath));
  }
  return true;
}

}  // namespace

// Fills the run's comfort occupant; each of the three rates that is left out takes its default,
// and without [comfort] the occupant is not touched at all.
bool ReadComfort(Reader& rd, const TomlTable& root) {
  TomlTable t;
  if (!SubTable(rd.r, root, "comfort", false, &t)) return false;
  if (t.table == nullptr) return true;
  Occupant& o = rd.run.ComfortOccupant;
  if (!OnlyKeys(rd.r, t,
                {"metabolic_rate_W_per_m2", "external_work_W_per_m2",
                 "air_speed_m_per_s", "clothing_clo"}) ||
      !Real(rd.r, t, "metabolic_rate_W_per_m2", false, kDefaultMetabolicRate,
            &o.metabolicRate) ||
      !Real(rd.r, t, "external_work_W_per_m2", false, kDefaultExternalWork,
            &o.externalWork) ||
      !Real(rd.r, t, "air_speed_m_per_s", false, kDefaultAirSpeed,
            &o.airSpeed)) {
    return false;
  }
  // A value that was written fails at its key.
  auto fail = [&](const char* key, const std::string& problem) {
    return FailValue(rd.r, *t.table->get(key), KeyPath(t.path, key), problem);
  };
  // The negated tests in this function also catch NaN, and each failure is reported at its key,
  // which must then be present, since a default would already lie in range.
  if (!(o.metabolicRate >= kLowestMetabolicRate &&
        o.metabolicRate <= kHighestMetabolicRate)) {
    return fail("metabolic_rate_W_per_m2",
                "the metabolic rate must be " + ValueWords(kLowestMetabolicRate) +
                    " to " + ValueWords(kHighestMetabolicRate) +
                    " W/m2 (0.8 to 4 met)");
  }
  // The limit follows the metabolic rate just checked, so that rate must be validated first; with
  // the quarter the message names, 100 W/m2 allows 0 to 25 W/m2.
  const float mostWork = kHighestWorkShare * o.metabolicRate;
  if (!(o.externalWork >= 0.0f && o.externalWork <= mostWork)) {
    return fail("external_work_W_per_m2",
                "the external work must be 0 to a quarter of the metabolic "
                "rate, here 0 to " +
                    ValueWords(mostWork) + " W/m2");
  }
  if (!(o.airSpeed >= 0.0f && o.airSpeed <= kHighestAirSpeed)) {
    return fail("air_speed_m_per_s", "the air speed must be 0 to " +
                                         ValueWords(kHighestAirSpeed) + " m/s");
  }
  // Clothing is read last, after the scalar checks.
  return ReadClothing(rd, t, o);
}

}  // namespace hamsim::building_reader

// Reads a window given by its performance: [constructions.NAME] with
// kind = "window by performance", its U-value, SHGC, visible transmittance
// and angular profile. The reader keeps what the file states; set-up builds
// the equivalent glazing (and refuses what none can give).
#include <string>
#include <vector>

#include "input/building_reader.h"

namespace hamsim::building_reader {

namespace {

// A stated fraction at `key`: above 0 and below 1.
bool Fraction(Reader& rd, const TomlTable& t, std::string_view key,
              bool required, const char* what, float* value) {
  // The field's current value serves as the default, so an absent optional key leaves it as
  // WindowPerformance holds it; the test finds visibleTransmittance below 0.
  double stated = *value;
  if (!Number(rd.r, t, key, required, &stated)) return false;
  *value = static_cast<float>(stated);
  const toml::node* node = t.table->get(key);
  // The node is looked up only to tell a stated value from an absent one. The negated
  // open-interval test rejects 0, 1 and NaN.
  if (node != nullptr && !(stated > 0.0 && stated < 1.0)) {
    return FailValue(rd.r, *node, KeyPath(t.path, key),
                     std::string(what) + " is above 0 and below 1");
  }
  return true;
}

}  // namespace

// Copies the first three angular profile words so Choice can take them as a list; index 0, the
// default, is the profile the test reads as kByUValue.
bool ReadWindowPerformance(Reader& rd, const TomlTable& t,
                           const std::string& name, int number) {
  static const std::vector<std::string> kProfileWords = {
      kAngularProfileWords[0], kAngularProfileWords[1], kAngularProfileWords[2]};
  if (!OnlyKeys(rd.r, t, {"kind", "u_value_W_per_m2K", "shgc",
                          "visible_transmittance", "angular_profile"})) {
    return false;
  }
  WindowPerformance w;
  w.construction = number;
  w.name = name;
  int profile = 0;
  double u = 0;
  if (!Number(rd.r, t, "u_value_W_per_m2K", true, &u) ||
      !Fraction(rd, t, "shgc", true, "a solar heat gain coefficient",
                &w.shgc) ||
      !Fraction(rd, t, "visible_transmittance", false,
                "a visible transmittance", &w.visibleTransmittance) ||
      !Choice(rd.r, t, "angular_profile", false, kProfileWords, 0, &profile)) {
    return false;
  }
  const toml::node* uNode = t.table->get("u_value_W_per_m2K");
  // uNode is non-null here because the key is required and Number succeeded. The negated test also
  // rejects NaN.
  if (!(u > 0.0 && u < 100.0)) {
    return FailValue(rd.r, *uNode, KeyPath(t.path, "u_value_W_per_m2K"),
                     "a thermal transmittance is above 0 and below 100 "
                     "W/(m2 K)");
  }
  w.uValue = static_cast<float>(u);
  w.profile = static_cast<WindowAngularProfile>(profile);
  w.uAt = PlaceOf(*uNode, KeyPath(t.path, "u_value_W_per_m2K"));
  w.shgcAt = PlaceOf(*t.table->get("shgc"), KeyPath(t.path, "shgc"));
  const toml::node* p = t.table->get("angular_profile");
  w.profileAt = p != nullptr ? PlaceOf(*p, KeyPath(t.path, "angular_profile"))
                             : MissingPlace(t, "angular_profile");

  // The construction is marked glazing now, but its layers are left to set-up; the test checks
  // that layerCount is still 0.
  WallConstruction& c = rd.model.constructions[number];
  c.kind = kGlazingKind;
  // Both layer fields are passed to NoteKey with the u-value key.
  NoteKey(rd.r, t, "u_value_W_per_m2K", &c.layerCount);
  NoteKey(rd.r, t, "u_value_W_per_m2K", &c.layers);
  rd.settings.performanceWindows.push_back(w);
  return true;
}

}  // namespace hamsim::building_reader

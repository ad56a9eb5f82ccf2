#include "input/field_places.h"

#include "common/fixed_field.h"

namespace hamsim {

void NotePlace(FieldPlaces& places, const void* field, const SourcePlace& at) {
  places.at[field] = at;
}

const SourcePlace* FindPlace(const FieldPlaces& places, const void* field) {
  const auto found = places.at.find(field);
  return found == places.at.end() ? nullptr : &found->second;
}

namespace {

// A message stays one readable line whatever the file holds: control
// characters shown as escapes, a long key path or text cut short.
std::string Shown(const std::string& text, std::size_t most) {
  std::string shown = PrintableText(text);
  if (shown.size() > most) shown = shown.substr(0, most - 4) + " ...";
  return shown;
}

}  // namespace

std::string PlaceMessage(const std::string& fileName, const SourcePlace& at,
                         const std::string& problem) {
  return PrintableText(fileName) + ":" + std::to_string(at.line) + ":" +
         std::to_string(at.column) + ": " + Shown(at.path, 160) + ": " +
         Shown(problem, 600);
}

std::string FieldPlaceMessage(const FieldPlaces& places, const void* field,
                              const std::string& what,
                              const std::string& problem) {
  if (const SourcePlace* at = FindPlace(places, field)) {
    return PlaceMessage(places.fileName, *at, problem);
  }
  return PrintableText(places.fileName) + ": " + what + ": " + problem;
}

}  // namespace hamsim

#pragma once
// The "Moisture safety" section of the report page: the room-side surfaces
// ranked by risk, the mould index over the period of the three riskiest
// and their surface humidity as duration curves. Plain HTML and inline SVG
// like the rest of the page.

#include <string>
#include <vector>

#include "report/element_record_file.h"
#include "report/moisture_summary.h"

namespace hamsim {

/// The order of the sides by risk: highest mould index first, then the
/// most hours at or above 95 % and 80 % surface humidity, then the most
/// condensed; ties in file order.
std::vector<int> SidesByRisk(const MoistureSummary& summary);

/// The sides the section draws: the three riskiest, riskiest first.
std::vector<int> SidesShown(const MoistureSummary& summary);

/// The section's HTML, from its heading on. `shownRecords` holds the
/// records of the `SidesShown` alone, side i of them at i; `stepsPerHour`
/// records make an hour.
std::string MoistureSection(const MoistureSummary& summary,
                            const ElementRecordTable& shownRecords,
                            int stepsPerHour);

}  // namespace hamsim

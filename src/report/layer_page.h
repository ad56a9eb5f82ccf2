#pragma once
// What the layers' records (report/layer_record_file.h) add to the
// reports: the moisture each recorded element holds at the start and end of
// every year of the output period, in "summary.txt" and on the page, and
// on the page the element's temperature and relative humidity across it,
// as envelopes over the period (least, mean, greatest) with the profile
// of the coldest record.

#include <ostream>
#include <string>
#include <vector>

#include "report/layer_record_file.h"

namespace hamsim {

/// The section of "summary.txt", beginning with an empty line.
void WriteLayerSummaryText(const std::vector<LayerProfile>& profiles,
                           std::ostream& out);

/// The page's part, from its heading on: per element its years and two
/// pictures ("layer-temperature-N", "layer-humidity-N", N from 1).
std::string LayerSection(const std::vector<LayerProfile>& profiles);

}  // namespace hamsim

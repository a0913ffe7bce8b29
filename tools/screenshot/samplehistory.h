#pragma once

// A farmer's history for screenshots and benchmarks: entries of the usual crops and diseases,
// newest first, each with a photo cut from the hero picture at its own place and scale, with a
// camera's grain, encoded as the scan flow stores it (900 points, JPEG quality 0.78).

#include "records.h"

#include <QList>

[[nodiscard]] QList<DiagnosisRecord> sampleHistory(int entries);

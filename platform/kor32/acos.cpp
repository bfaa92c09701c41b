// The arc cosine export of kor32.
#include <cmath>

#include "kor32.h"

double ArcCos(double X) { return std::acos(X); }

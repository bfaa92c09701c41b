// The filter tests' document table, scripted Ui and planes, with what the
// geometry tests add: a numbered source and the advisories shown.
#pragma once
#include "../filters/filterfixture.h"

class GeometryTest : public FilterTest {
protected:
    // A source document whose Number is number.
    int16_t numbered(const VBArray<float>& plane, int32_t number, int32_t type = itImageFrame) {
        DocManagement::DocCounter = number - 1;
        return source(plane, type);
    }
    // The texts of the message boxes shown, in order.
    std::vector<QString> shown() const {
        std::vector<QString> out;
        for (const auto& m : ui.messages()) out.push_back(m.title + " | " + m.text);
        return out;
    }
};

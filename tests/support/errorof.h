// The error number a call raises as KorError, 0 when it raises none.
#pragma once
#include "error/korerror.h"

inline int errorOf(auto&& call) {
    try {
        call();
    } catch (const KorError& e) {
        return e.number();
    }
    return 0;
}

#pragma once
// The outcome of one collision.

namespace zorv_rules::rules {

struct Collision {
    bool absorbed = false;  // a Shield or Frozen ice took it
    bool braced = false;    // BRACE: it took nothing
    friend bool operator==(Collision, Collision) = default;
};

}  // namespace zorv_rules::rules

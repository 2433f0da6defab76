#pragma once
// The rules engine: one match as one plain value, changed only through its commands.

#include "zorv_rules/rules/types.hpp"
#include "zorv_rules/rules/catalogue.hpp"
#include "zorv_rules/rules/settings.hpp"
#include "zorv_rules/rules/model.hpp"
#include "zorv_rules/rules/movement.hpp"
#include "zorv_rules/rules/aiming.hpp"
#include "zorv_rules/rules/arrival.hpp"
#include "zorv_rules/rules/strikes.hpp"
#include "zorv_rules/rules/events.hpp"
#include "zorv_rules/rules/attacks.hpp"

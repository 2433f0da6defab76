#pragma once
// The history page's view, as the page's top bar reads it.

#include "zorv_game/screen/history/history.hpp"

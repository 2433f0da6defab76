#pragma once
// What the session does once a sign-in settles: the waiting intent and its step.

#include "zorv_game/screen/sync/sync.hpp"

#pragma once
// The pick-up items lying on the board and the payload chest, 48 by 48 part pictures.

#include "zorv_art/lib.hpp"

namespace zorv_art {

Image boots_item_image();         // a winged boot with a heel jet
Image shield_item_image();        // an upright heater shield
Image payload_item_image(bool unshadowed);  // the chest, without its ground shadow when carried
Image care_package_item_image();  // a supply box

}  // namespace zorv_art

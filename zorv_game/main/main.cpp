// Program entry of the ZORV client.
#include "engine/log.hpp"

int main() {
    engine::log::info("zorv", "ZORV client: the window and the game screens are not built yet");
    return 0;
}

// The `vantle` program: settles single instance, then becomes the desktop shell (vantle-shell).
#include "vantle/shell/launcher.hpp"

int main(int argc, char** argv) {
    return vantle::shell::launch(argc, argv);
}

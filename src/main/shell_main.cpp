// The desktop shell, started by the `vantle` launcher; everything lives in the shell library so that it
// can be tested in pieces.
#include "vantle/shell/app.hpp"

int main(int argc, char** argv) {
    return vantle::shell::run(argc, argv);
}

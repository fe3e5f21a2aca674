// movetrace: writes the positions of the games of a PGN file as FEN or EPD lines.
#include "app/conversion.h"

int main(int argc, char* argv[]) { return RunConversion(argc, argv); }

// zant.exe: the Windows entry of the program.
#include "app/ZANT_Program.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return ProgramMain(); }

/*
 * Hands the command line to huepager_main, whose result becomes the exit status.
 */
#include "app/startup.h"

int main(int argc, char** argv) { return huepager_main(argc, argv); }

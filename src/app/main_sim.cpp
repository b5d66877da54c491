/*
 * Hands the command line to SimMain and returns its exit status.
 */
#include "app/sim_runner.h"

int main(int argc, char** argv) { return emberfall::SimMain(argc, argv); }

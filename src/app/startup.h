// Start-up: switches, file name, the checks that end with a message, the
// hand-over to the pager, the parting message. Returns the exit status.
#pragma once

int huepager_main(int argc, char** argv);

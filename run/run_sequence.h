// The driver: the order of a whole run, from start-up to the end of the process.
#pragma once

[[noreturn]] void runAssembler();

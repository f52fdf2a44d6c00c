#pragma once

// Descriptors 0, 1 and 2 that a starter left closed would be taken by the
// next file or connection the program opens (an X or bus connection, say),
// and the lines meant for standard output would go into it. Opens
// /dev/null on each closed one, standard input for reading and the two
// outputs for writing, so that lines written there are lost as with
// output on /dev/null. Those left open are not touched.
void fill_closed_standard_descriptors() noexcept;

// The DTAUS run, its file writer and its recovery.
#pragma once

namespace kmdta {

class CInkasso {
public:
    void Inkasso2();  // create the DTAUS file, archive, confirm, print
    bool Inkasso5();  // put the last DTAUS run back into the list
};

}  // namespace kmdta

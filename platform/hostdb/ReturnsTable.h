// The host's table of returned direct debits: one row per archived entry that came back
// from the bank, written by the returns processing and read by the collection step.
#pragma once

namespace hostdb::returns {

inline constexpr const char* kTable = "KMDTA_Ruecklastschriften";

// What a return means for the mandate (field Folge).
inline constexpr const char* kMandateEnded = "Mandat erloschen";
inline constexpr const char* kCollectAgain = "Erneut einziehbar";

// The database property that says whether the bank's charges of a return are collected
// with the re-collection, as an entry of their own ("True"/"False"; off when missing).
inline constexpr const char* kChargesSetting = "KMSEPA_RueckgabeGebuehren";

}  // namespace hostdb::returns

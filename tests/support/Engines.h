// The engines a host database can live in, for tests that run once on each: an SQLite file
// and a database on the test PostgreSQL server (PgTestServer.h).
//
//     class MyTest : public ::testing::TestWithParam<kmdta::test::Engine> {};
//     INSTANTIATE_TEST_SUITE_P(Engines, MyTest, kmdta::test::kAllEngines,
//                              kmdta::test::EngineName);
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "support/PgTestServer.h"

namespace kmdta::test {

enum class Engine { SQLite, PostgreSQL };

inline const auto kAllEngines = ::testing::Values(Engine::SQLite, Engine::PostgreSQL);

// How a test's name shows its engine (instead of the enum's bytes).
inline void PrintTo(Engine engine, std::ostream* out) {
    *out << (engine == Engine::SQLite ? "SQLite" : "PostgreSQL");
}

inline std::string EngineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

// Where a new host database of `engine` goes: `file` for SQLite, a new empty database on the
// test server otherwise (nullopt when this machine has none; PgUnavailableReason says why).
inline std::optional<std::string> NewDatabaseTarget(Engine engine, const std::string& file) {
    if (engine == Engine::SQLite) return file;
    return PgTestDatabase();
}

}  // namespace kmdta::test

// For a test whose subject exists on one engine only (the file's own log, SQLite's pages).
#define KMDTA_SQLITE_ONLY(engine)                  \
    if ((engine) != ::kmdta::test::Engine::SQLite) \
    GTEST_SKIP() << "nur SQLite: "                 \
                 << "eine Eigenschaft der Datei"

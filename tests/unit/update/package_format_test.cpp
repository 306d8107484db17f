/*
 * Checks that recognise_package() sorts packages into zip, executable and msi by their leading
 * bytes and refuses other input with one fixed message.
 */
#include "update/package_format.hpp"

#include <gtest/gtest.h>

namespace parvane::update {
namespace {

TEST(RecognisePackage, TellsTheKindFromTheFirstBytes) {
  using namespace std::string_view_literals;
  // The sv suffix keeps embedded NUL bytes: "MZ\x90\x00"sv is four bytes long, where a plain C
  // string would end after three.
  const std::pair<std::string_view, PackageFormat> known[] = {
      {"PK\x03\x04rest"sv, PackageFormat::zip},
      {"PK\x05\x06"sv, PackageFormat::zip},
      {"PK\x07\x08"sv, PackageFormat::zip},
      {"PK00PK\x03\x04"sv, PackageFormat::zip},
      {"MZ"sv, PackageFormat::executable},
      {"MZ\x90\x00"sv, PackageFormat::executable},
      {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, PackageFormat::msi},
  };
  for (const auto& [bytes, format] : known) {
    const Result<PackageFormat> recognised = recognise_package(bytes);
    ASSERT_TRUE(recognised.ok()) << bytes;
    EXPECT_EQ(recognised.value(), format) << bytes;
  }
  // Near misses: cut-off signatures, such as seven of the msi's eight bytes, and PK00PK followed
  // by \x05\x06 instead of \x03\x04.
  for (const std::string_view bytes :
       {""sv, "M"sv, "P"sv, "PK"sv, "PK\x03"sv, "PK\x01\x02"sv, "PK00PK\x05\x06"sv, "ZM"sv,
        "\xD0\xCF\x11\xE0\xA1\xB1\x1A"sv, "#!/bin/sh"sv}) {
    const Result<PackageFormat> recognised = recognise_package(bytes);
    ASSERT_FALSE(recognised.ok()) << bytes;
    EXPECT_EQ(recognised.error().message(), "invalid updater binary format");
  }
}

}  // namespace
}  // namespace parvane::update

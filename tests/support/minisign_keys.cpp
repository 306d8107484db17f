/*
 * Runs the minisign tool to make a key pair and signatures, and hands out the resulting files as
 * base64 text. The constructor leaves key.sec in the folder and sign() reads it from there, so the
 * folder must outlive the signing calls. A failing tool is recorded as a test failure.
 */
#include "support/minisign_keys.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace parvane::testing {

std::string encode_base64(const std::string& bytes) {
  // The macro counts a terminating NUL: 3 bytes need 4 characters, so 5 are reserved and the last
  // is cut off below.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating NUL
  return text;
}

MinisignKeys::MinisignKeys(const std::filesystem::path& folder) : folder_(folder) {
  std::filesystem::create_directories(folder_);
  const CommandResult made =
      run_command({"minisign", "-G", "-W", "-f", "-p", (folder_ / "key.pub").string(), "-s",
                   (folder_ / "key.sec").string()});
  EXPECT_EQ(made.exit_code, 0) << "minisign -G failed";
  pubkey_base64_ = encode_base64(read_text(folder_ / "key.pub"));
}

std::string MinisignKeys::sign(const std::string& bytes, bool legacy) const {
  // The file names are fixed, so each call overwrites the files of the one before.
  const std::filesystem::path file = folder_ / "signed";
  const std::filesystem::path signature = folder_ / "signed.minisig";
  write_text(file, bytes);
  std::vector<std::string> command = {"minisign", "-S",
                                      "-s",       (folder_ / "key.sec").string(),
                                      "-m",       file.string(),
                                      "-x",       signature.string(),
                                      "-t",       "parvane test release"};
  if (legacy) {
    command.push_back("-l");
  }
  const CommandResult signed_ = run_command(command);
  EXPECT_EQ(signed_.exit_code, 0) << "minisign -S failed";
  return encode_base64(read_text(signature));
}

}  // namespace parvane::testing

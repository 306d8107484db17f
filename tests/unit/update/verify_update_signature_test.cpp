/*
 * Exercises signature checking with real minisign keys and signatures made for each test.
 * Signatures and public keys travel as base64 around the tool's multi-line text, so the tests
 * decode that text, change one part, encode it again and expect a particular refusal. The last
 * test goes one step further and stores a package, which shows that a package object comes only
 * from bytes that passed the check and that its file lives no longer than the object.
 */
#include <gtest/gtest.h>

#include "stored_package.hpp"
#include "support/minisign_keys.hpp"
#include "support/temp_dir.hpp"
#include "update/base64_decode.hpp"
#include "update/verified_package.hpp"

namespace parvane::update {
namespace {

using testing::encode_base64;

// Each test gets a fresh folder and key pair. The order of the members matters: the keys are
// created inside dir, so dir must be built before them and destroyed after them.
class VerifyUpdateSignature : public ::testing::Test {
 protected:
  testing::TempDir dir;
  testing::MinisignKeys keys{dir / "keys"};
  const std::string package = "MZ pretend installer \x01\x02\xff";
};

// Folds the result into one string so that success and each refusal can be compared in the same
// way. The parentheses keep the success text apart from the error messages the tests expect.
std::string verify_message(std::string_view bytes, std::string_view signature,
                           std::string_view pubkey) {
  const Result<void> verified = verify_update_signature(bytes, signature, pubkey);
  return verified.ok() ? "(verified)" : verified.error().message();
}

TEST_F(VerifyUpdateSignature, AcceptsPrehashedAndLegacySignaturesOfTheTool) {
  EXPECT_EQ(verify_message(package, keys.sign(package), keys.pubkey_base64()), "(verified)");
  // The legacy form signs the package bytes themselves, while the default form signs a hash of
  // them. The verifier must accept both under the same public key.
  EXPECT_EQ(verify_message(package, keys.sign(package, /*legacy=*/true), keys.pubkey_base64()),
            "(verified)");
  const std::string empty;
  EXPECT_EQ(verify_message(empty, keys.sign(empty), keys.pubkey_base64()), "(verified)");
}

TEST_F(VerifyUpdateSignature, RefusesATamperedByteInEitherForm) {
  for (const bool legacy : {false, true}) {
    const std::string signature = keys.sign(package, legacy);
    std::string tampered = package;
    // Flips the lowest bit of one byte, turning the p of "pretend" into a q. The length stays the
    // same, so only the signature can reveal the change.
    tampered[3] ^= 0x01;
    EXPECT_EQ(verify_message(tampered, signature, keys.pubkey_base64()),
              "The signature verification failed");
  }
}

TEST_F(VerifyUpdateSignature, RefusesASignatureOfAnotherKey) {
  // The second key pair has its own subfolder so that it does not overwrite the fixture's keys.
  // The expected message differs from that of a tampered package, which lets a caller tell a wrong
  // key from damaged data.
  const testing::MinisignKeys other(dir / "other");
  EXPECT_EQ(verify_message(package, other.sign(package), keys.pubkey_base64()),
            "The signature was created with a different key than the one provided");
}

TEST_F(VerifyUpdateSignature, RefusesAnAlteredTrustedComment) {
  std::string text = decode_base64(keys.sign(package)).value();
  // The new word is as long as the old one and the package is untouched, so what fails is the
  // global signature, which covers the trusted comment. If the tool's comment text ever changes,
  // find returns npos and replace throws, so the test cannot pass by altering nothing.
  text.replace(text.find("parvane test release"), 7, "PARVANE");
  EXPECT_EQ(verify_message(package, encode_base64(text), keys.pubkey_base64()),
            "The signature verification failed");
}

TEST_F(VerifyUpdateSignature, RefusesMalformedKeysAndSignaturesWithTheirTexts) {
  const std::string key_text = decode_base64(keys.pubkey_base64()).value();
  const std::string signature_text = decode_base64(keys.sign(package)).value();
  // Splits text at line feeds and drops them. A final line feed adds no empty line, so "a\nb\n"
  // gives two lines. Without a final line feed, end is npos and the oversized count is cut down by
  // substr to what is left.
  const auto lines_of = [](const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = text.find('\n', start);
      lines.push_back(text.substr(start, end - start));
      start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
  };
  const std::vector<std::string> key_lines = lines_of(key_text);
  const std::vector<std::string> signature_lines = lines_of(signature_text);
  // The algorithm letters sit in the first two decoded bytes of the data lines.
  const auto with_algorithm = [](const std::string& line, const char* letters) {
    // Only the two letters are overwritten; the key number and the key or signature bytes after
    // them stay valid, so a refusal can come from nothing but the algorithm.
    std::string bytes = decode_base64(line).value();
    bytes.replace(0, 2, letters);
    return encode_base64(bytes);
  };
  const std::string good_signature = encode_base64(signature_text);
  const std::string good_key = keys.pubkey_base64();

  // An empty message stands for a decoding failure: the loop below then looks for the word base64
  // instead of a fixed sentence.
  struct Case {
    const char* what;
    std::string signature;
    std::string pubkey;
    std::string message;
  };
  // Each row spoils one side and keeps the other good, so the refusal can be traced to that part.
  // The key of wrong length decodes to 10 bytes, enough for the algorithm letters and the 8-byte
  // key number but with no key after them.
  const Case cases[] = {
      {"key not base64", good_signature, "!!!!", ""},
      {"key base64 with a line break", good_signature, good_key + "\n", ""},
      {"key not UTF-8", good_signature, encode_base64("\xff\xfe"), "UTF-8"},
      {"signature not UTF-8", encode_base64("\xc3"), good_key, "UTF-8"},
      {"key of one line", good_signature, encode_base64(key_lines[0] + "\n"),
       "Invalid encoding in minisign data"},
      {"key of wrong length", good_signature,
       encode_base64(key_lines[0] + "\n" + encode_base64("Ed12345678") + "\n"),
       "Invalid encoding in minisign data"},
      {"key of unknown algorithm", good_signature,
       encode_base64(key_lines[0] + "\n" + with_algorithm(key_lines[1], "Xd") + "\n"),
       "This signature algorithm is not supported by this implementation"},
      {"signature without trusted comment",
       encode_base64(signature_lines[0] + "\n" + signature_lines[1] + "\n"), good_key,
       "Invalid encoding in minisign data"},
      {"signature with a bad global line",
       encode_base64(signature_lines[0] + "\n" + signature_lines[1] + "\n" + signature_lines[2] +
                     "\nAAAA\n"),
       good_key, "Invalid encoding in minisign data"},
      {"signature of unknown algorithm",
       encode_base64(signature_lines[0] + "\n" + with_algorithm(signature_lines[1], "EE") + "\n" +
                     signature_lines[2] + "\n" + signature_lines[3] + "\n"),
       good_key, "This signature algorithm is not supported by this implementation"},
  };
  for (const Case& c : cases) {
    const std::string message = verify_message(package, c.signature, c.pubkey);
    // Checked on its own so that a malformed input that is accepted shows up plainly, and not just
    // as a missing piece of text.
    EXPECT_NE(message, "(verified)") << c.what;
    if (c.message.empty()) {
      EXPECT_NE(message.find("base64"), std::string::npos) << c.what << ": " << message;
    } else {
      EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
    }
  }
  // A key whose second algorithm letter is upper case is the same key.
  EXPECT_EQ(verify_message(
                package, good_signature,
                encode_base64(key_lines[0] + "\n" + with_algorithm(key_lines[1], "ED") + "\n")),
            "(verified)");
}

TEST_F(VerifyUpdateSignature, OnlyAVerifiedPackageCanBeHeldAndARefusedOneLeavesNoFile) {
  // A folder apart from the fixture's, which already holds the key files and so could never pass
  // the check for emptiness at the end.
  testing::TempDir temp;
  for (const bool legacy : {false, true}) {
    const std::string signature = keys.sign(package, legacy);
    const Result<VerifiedPackage> held =
        store_package(temp.path(), "1.2.0", package, signature, keys.pubkey_base64());
    ASSERT_TRUE(held.ok()) << legacy << " " << held.error().message();
    EXPECT_EQ(testing::read_text(held->path()), package);
    // The refused package has the same version and folder as the one still held, and differs by
    // one appended byte.
    const Result<VerifiedPackage> refused =
        store_package(temp.path(), "1.2.0", package + "x", signature, keys.pubkey_base64());
    ASSERT_FALSE(refused.ok()) << legacy;
    EXPECT_EQ(refused.error().message(), "The signature verification failed");
  }
  // By now each held package has gone out of scope at the end of its round. An empty folder
  // therefore shows both that a held package removes its file when destroyed and that a refused
  // one left nothing.
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

}  // namespace
}  // namespace parvane::update

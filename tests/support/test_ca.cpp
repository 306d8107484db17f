/*
 * Builds a certificate authority and server certificates by running openssl. The constructor makes
 * a self-signed CA, and issue() signs with the ca.pem and ca.key it left in the folder, so these
 * must still be there. A failing run is recorded as a test failure, and the paths are returned all
 * the same.
 */
#include "support/test_ca.hpp"

#include <gtest/gtest.h>

#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace parvane::testing {
namespace {

// arguments[0] is the openssl subcommand and names the failed step, so the list must not be empty.
void run_openssl(const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {"openssl"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const CommandResult result = run_command(command);
  EXPECT_EQ(result.exit_code, 0) << "openssl " << arguments[0] << " failed";
}

}  // namespace

TestCa::TestCa(const std::filesystem::path& folder)
    : folder_(folder), certificate_(folder / "ca.pem"), private_key_(folder / "ca.key") {
  std::filesystem::create_directories(folder_);
  // Elliptic-curve keys: an RSA key costs a noticeable part of a second to make.
  run_openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
               "-nodes", "-keyout", private_key_.string(), "-out", certificate_.string(), "-days",
               "2", "-subj", "/CN=Parvane Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
               "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
}

ServerCertificate TestCa::issue(const std::string& name,
                                const std::vector<std::string>& subject_alt_names) const {
  // The name becomes the file names as well as the common name, so issuing twice under one name
  // overwrites the earlier certificate and key.
  const ServerCertificate issued{.certificate = folder_ / (name + ".pem"),
                                 .private_key = folder_ / (name + ".key")};
  const std::filesystem::path request = folder_ / (name + ".csr");
  const std::filesystem::path extensions = folder_ / (name + ".ext");
  std::string names;
  for (const std::string& alt_name : subject_alt_names) {
    names += (names.empty() ? "" : ",") + alt_name;
  }
  write_text(extensions,
             "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
             "subjectAltName=" +
                 names + "\n");
  run_openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
               "-keyout", issued.private_key.string(), "-out", request.string(), "-subj",
               "/CN=" + name});
  // The extensions are given at signing, through -extfile, since the request made above carries
  // none of them. -CAcreateserial makes the CA's serial number file when it does not exist yet.
  run_openssl({"x509", "-req", "-in", request.string(), "-CA", certificate_.string(), "-CAkey",
               private_key_.string(), "-CAcreateserial", "-out", issued.certificate.string(),
               "-days", "2", "-extfile", extensions.string()});
  return issued;
}

}  // namespace parvane::testing

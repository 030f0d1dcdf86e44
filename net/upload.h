// The data upload: the data file posted to the server's handler, the answer stored in the
// temporary folder and classified by its first tag; a job document in it becomes the job.
#pragma once
#include <string>
#include <string_view>

namespace net {

// Result codes of the transfer.
enum class TransferCode {
  kXferNotCopied = -1,  // the data file could not be copied
  kXferOk = 0,
  kXferNoTempFolder = 1,     // the temporary folder could not be made
  kXferServerError = 2,      // the copy is not readable, or the server reported an error
  kXferNothingToSend = 3,    // empty data file, or no memory for the encoded data
  kXferBadMode = 9,          // import mode not recognised
  kXferFailed = 94,          // the transfer failed
  kXferNoResponseFile = 95,  // the response file could not be created
  kXferNotRecognised = 99,   // no channel, or a response that is no known answer
};

// Classification of a stored response.
enum class ResponseKind { kResponseJob = 0, kResponseNothing = 1, kResponseError = 2, kResponseUnknown = 99 };

inline constexpr const char* kDefaultHandlerPath = "/Brindlemarch.ashx";
inline constexpr const char* kJobDocumentHead = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>";

// The server connection of an upload, from "users.t" or "tovsetup.t".
struct UploadSettings {
  std::string URLSITE, URLPATH, IMPID, COMPANYID, LOGIN, PASSWORD, EMAIL, PARAMETERS, TESTPAR;
};

// Sends the request (a POST of body when one is given, else a GET) on an opened channel
// and stores the response as folder + the file part of file_name; 0 or a transfer code (an
// HTTP status other than 200 is returned as it is).
int HTTPGetFile(int channel, std::string_view site, const std::string* body, std::string_view object_path,
                std::string_view folder, std::string_view file_name);
// A POST on a channel of its own (the default handler path when path is empty).
int upload_post_request(std::string_view site, std::string_view path, const std::string& body, std::string_view folder,
                        std::string_view file_name);
// 0 job document, 1 nothing to do (also an empty file), 2 server error, 99 otherwise.
ResponseKind upload_classify_response(std::string_view folder, std::string_view file_name);

// The settings for user: the user's record when it exists and has its own connection,
// otherwise the first record of "tovsetup.t". The password comes back readable.
UploadSettings upload_settings(std::string_view user);
// The default login and password sent when the settings leave them empty.
std::string upload_default_login();
std::string upload_default_password();
// The form body of an upload of data under the file name.
std::string upload_body(const UploadSettings& settings, std::string_view data_file_name, std::string_view data);
// The body as the log may show it: the password's value left out.
std::string upload_body_for_log(std::string_view body);

// Whether an upload may go to a return address on host: the host of the settings' URLSITE, of
// the default connection ("tovsetup.t"), or one the installation setting "TrustedReturnHosts"
// lists (names separated by "," or blanks). Names compare without regard to case.
bool upload_return_host_allowed(std::string_view host, const UploadSettings& settings);

// The data import: uploads the data file; on success job_file names the stored job document,
// or stays empty when the server had nothing to do.
int vImport(std::string_view user, std::string_view data_file, std::string_view mode, std::string& job_file);

}  // namespace net

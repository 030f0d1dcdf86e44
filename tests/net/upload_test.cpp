// The data upload against a real server on 127.0.0.1: the body field by field, the settings
// chosen, the return address of a metadata file, the classification of answers, failures.
#include "net/upload.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "app/logical_dirs.h"
#include "net/http_client.h"
#include "platform/registry.h"
#include "platform/secret.h"
#include "store/codecs.h"
#include "store/table.h"
#include "tests/support/http_server.h"
#include "tests/support/test_support.h"

using namespace core;
using namespace store;
using namespace net;

namespace {

using Record = std::vector<std::pair<std::string, std::string>>;

// Starts with kJobDocumentHead, the text by which upload_classify_response knows a job, so vImport
// keeps this answer as a job file.
const std::string kJobAnswer = std::string(kJobDocumentHead) + "\n<liveprint><printjob/></liveprint>\n";

// Builds the XML form of a table, with recordcount taken from the number of records. Names and
// values go in unescaped, so callers must not pass a value with markup characters such as < or &.
std::string xml_table(const std::string& name, const std::vector<Record>& records) {
  std::string x = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<tabledata name=\"" + name + "\" recordcount=\"" +
                  std::to_string(records.size()) + "\">\n";
  for (const Record& r : records) {
    x += "<record>\n";
    for (const auto& [k, v] : r) x += "<" + k + ">" + v + "</" + k + ">\n";
    x += "</record>\n";
  }
  return x + "</tabledata>\n";
}

// Gives each test its own context folder with the tables, the settings file and the registry store
// in it. A test writes its connection with tables(), calls vImport and then looks at the server's
// requests, the log and the _tmp folder.
class UploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A proxy named in the environment could draw the requests away from the local servers, and a
    // no_proxy entry could bypass the proxy that one test sets.
    for (const char* v :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
      unsetenv(v);
    ctx_ = std::make_unique<bmtest::ScopedContext>();
    // Keys and the registry store of this test stay in its own folder.
    bmtest::make_dirs(*ctx_ / "config");
    // Comes after the context is made, because the folder it names lies inside the context's
    // folder.
    setenv("XDG_CONFIG_HOME", (*ctx_ / "config").c_str(), 1);
    // The table definitions come from the test data; the records are written beside them by
    // tables().
    for (const char* t : {"users.t", "tovsetup.t"})
      std::filesystem::copy_file(std::string(BM_TEST_DATA) + "/net/" + t, *ctx_ / t);
    // The factory settings shipped beside the program (the program folder is the test folder).
    std::filesystem::copy_file(std::string(BM_SOURCE_DIR) + "/app/program/brindlemarch.conf",
                               *ctx_ / "brindlemarch.conf");
  }
  void TearDown() override {
    // The context goes first, while the variable still points into its folder; only then is the
    // variable removed.
    ctx_.reset();
    unsetenv("XDG_CONFIG_HOME");
  }

  // The installation's default connection to server, and the users.
  void tables(const Record& setup, const std::vector<Record>& users = {}) {
    // The setup table holds exactly one record, the default connection of the installation.
    bmtest::write_file(*ctx_ / "tovsetup.tab.xml", xml_table("tovsetup", {setup}));
    // A default user without an ID heads the table, and the users of the test follow. With no
    // users given, the table still holds this one record.
    std::vector<Record> all = {{{"INFO", "Default user"}, {"USE", "0"}}};
    all.insert(all.end(), users.begin(), users.end());
    bmtest::write_file(*ctx_ / "users.tab.xml", xml_table("users", all));
  }
  // Writes the file into the context's folder and returns its full path, the form vImport is
  // given. A second call with the same name replaces the content.
  std::string data_file(const std::string& name, const std::string& bytes) {
    std::string p = *ctx_ / name;
    bmtest::write_file(p, bytes);
    return p;
  }
  // Expects plog.txt to be there; a test whose run may log nothing checks for the file first.
  std::string log() const { return bmtest::read_file(*ctx_ / "plog.txt"); }
  // Gives bare names without folders, so callers can test the prefixes: t_ for an answer, d_ for
  // the copy of a data file. Without a _tmp folder the list is empty.
  std::vector<std::string> temp_files() const {
    std::vector<std::string> names;
    if (std::filesystem::exists(*ctx_ / "_tmp"))
      for (auto& e : std::filesystem::directory_iterator(*ctx_ / "_tmp")) names.push_back(e.path().filename());
    return names;
  }

  // A pointer, so that SetUp can make the context after clearing the proxy variables and TearDown
  // can end it before removing XDG_CONFIG_HOME.
  std::unique_ptr<bmtest::ScopedContext> ctx_;
};

// The order matters: one test replaces the site as field 0 and another erases IMPID as field 2, so
// new fields belong at the end.
Record setup_for(const bmtest::HttpServer& server) {
  return {{"URLSITE", server.site()},
          {"URLPATH", "/print/Brindlemarch.ashx"},
          {"IMPID", "UPLOAD"},
          {"COMPANYID", "ACME"},
          {"LOGIN", "lager"},
          {"PASSWORD", "s3cret"},
          {"EMAIL", "ops"},
          {"PARAMETERS", "p1"},
          {"TESTPAR", ""}};
}

TEST(UploadBody, FieldsInTheirOrderWithTheDataEncodedTwice) {
  struct Case {
    const char* name;
    UploadSettings settings;
    const char* file_name;
    std::string data;
    std::string body;
  };
  // The data is base64 first and form-encoded after. "A" becomes QQ== and then QQ%3d%3d; the bytes
  // FB FF become +/8= and then %2b%2f8%3d. The dot of a file name is encoded too, as %2e.
  const Case cases[] = {
      {"all fields",
       {"", "", "", "ACME", "anna", "pw1", "anna", "x1", "t1"},
       "orders.csv",
       "ABC",
       "company=ACME&login=anna&password=pw1&email=anna&parameters=x1&integration=3&test=t1&datasource=UPLOAD"
       "&datafilename=orders%2ecsv&data=QUJD"},
      // empty login and password send the installation's defaults; the test key always goes
      {"defaults",
       {"", "", "", "", "", "", "", "", ""},
       "a",
       "A",
       "company=&login=fjord&password=fjord&email=&parameters=&integration=3&test=&datasource=UPLOAD"
       "&datafilename=a&data=QQ%3d%3d"},
      // a value can neither end its field early nor add one
      {"form characters in values",
       {"", "", "", "A&B", "a=b", "p&w%d+", "x@y.se", "k=1&j=2", "on off"},
       "my file.txt",
       "\xfb\xff",
       "company=A%26B&login=a%3db&password=p%26w%25d%2b&email=x%40y%2ese&parameters=k%3d1%26j%3d2&integration=3"
       "&test=on%20off&datasource=UPLOAD&datafilename=my%20file%2etxt&data=%2b%2f8%3d"},
  };
  // The installation's defaults are looked up in a store of this test only.
  bmtest::TempDir config;
  // Set before the first context is made and removed after the last, so no lookup reaches the
  // registry store of the user who runs the tests.
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bmtest::ScopedContext ctx;
    // The settings file supplies the login and password that the "defaults" case expects; without
    // it those two fields would go out empty.
    std::filesystem::copy_file(std::string(BM_SOURCE_DIR) + "/app/program/brindlemarch.conf", ctx / "brindlemarch.conf");
    EXPECT_EQ(upload_body(c.settings, c.file_name, c.data), c.body);
  }
  unsetenv("XDG_CONFIG_HOME");
}

TEST(UploadBody, LogFormLeavesOutThePasswordValue) {
  struct Case {
    const char* body;
    const char* logged;
  };
  // The key stays and only its value goes, up to the next & or the end of the text. The cases put
  // the password in the middle, last, first and nowhere.
  const Case cases[] = {
      {"company=A&login=b&password=secret&email=c", "company=A&login=b&password=&email=c"},
      {"company=A&password=secret", "company=A&password="},
      {"password=secret&x=1", "password=&x=1"},
      {"company=A&login=b", "company=A&login=b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(upload_body_for_log(c.body), c.logged);
  }
}

TEST(UploadClassify, FirstKnownTagDecides) {
  // A copy as std::string, so that the cases can join it with other text using +.
  const std::string head = kJobDocumentHead;
  struct Case {
    const char* name;
    std::string content;
    ResponseKind result;
    const char* logged;  // a line the log must hold, or ""
  };
  // Tags that are not known are passed over and the first known one decides, wherever it stands.
  // The far case puts <error late> behind 20000 + 3 + 15000 characters, so reading only the start
  // of the file would miss it. A tag without its closing > does not count.
  const Case cases[] = {
      {"job document", head + "\n<liveprint/>", ResponseKind::kResponseJob, ""},
      {"nothing to do", "<No information available>", ResponseKind::kResponseNothing, ""},
      {"server error", "<error code=\"17\" text=\"no such company\">", ResponseKind::kResponseError,
       "<error code=\"17\" text=\"no such company\">"},
      {"empty file", "", ResponseKind::kResponseNothing, ""},
      {"no known tag", "<html><body>Server Error</body></html>", ResponseKind::kResponseUnknown, ""},
      {"text without tags", "just text", ResponseKind::kResponseUnknown, ""},
      {"other tags before", "<html><p>" + head, ResponseKind::kResponseJob, ""},
      {"first known wins", "<No information available><error x>", ResponseKind::kResponseNothing, ""},
      {"xml head of another kind", "<?xml version=\"1.0\"?><liveprint/>", ResponseKind::kResponseUnknown, ""},
      {"known tag far into the file", std::string(20000, 'x') + "<b>" + std::string(15000, ' ') + "<error late>",
       ResponseKind::kResponseError, "<error late>"},
      {"unclosed tag", "<error never closed", ResponseKind::kResponseUnknown, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new context for each case gives a new log, so a line found there was written by this
    // classification.
    bmtest::ScopedContext ctx;
    bmtest::write_file(ctx / "t_answer", c.content);
    EXPECT_EQ(upload_classify_response(ctx.dir(), "t_answer"), c.result);
    std::string log = bmtest::file_exists(ctx / "plog.txt") ? bmtest::read_file(ctx / "plog.txt") : "";
    // Checked only for the cases that name a line; for the others the log may hold anything.
    if (*c.logged) {
      EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
  }
  // A file that is missing gives kResponseUnknown, while the empty file above gives
  // kResponseNothing.
  bmtest::ScopedContext ctx;
  EXPECT_EQ(upload_classify_response(ctx.dir(), "missing"), ResponseKind::kResponseUnknown);
}

TEST_F(UploadTest, HttpGetFileStoresTheAnswerUnderTheFilePartOfTheName) {
  bmtest::HttpServer server;
  std::string answer(5000, 'a');
  // The length is given because the text has a zero byte inside, where a plain C string would end.
  // The literal has ten characters, so the eleventh byte is its closing zero and the answer is
  // 5011 bytes long. A transfer that stopped at a zero or changed line ends would not match.
  answer += std::string("\r\n\0binary\xff", 11);
  server.set_default({200, answer, {}});
  const std::string body = "company=X";
  struct Case {
    const char* name;
    // Null means that there is no body, and the request then goes out as a GET instead of a POST.
    const std::string* body;
    std::string folder;
    const char* file_name;
    int result;
    const char* method;
  };
  const Case cases[] = {
      {"post", &body, ctx_->dir(), "t_post", int(TransferCode::kXferOk), "POST"},
      {"get, folder with its slash", nullptr, ctx_->dir() + "/", "t_get", int(TransferCode::kXferOk), "GET"},
      // only the file part of the name is used
      {"name with folders", &body, ctx_->dir(), "../../elsewhere/t_part", int(TransferCode::kXferOk), "POST"},
      {"folder missing", &body, ctx_->dir() + "/no/such", "t_x", int(TransferCode::kXferNoResponseFile), "POST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own channel, so nothing is left over from the transfer before it.
    int h = vhttp_create(0, "Brindlemarch", 0, 0, "", "");
    ASSERT_EQ(vhttp_open(h), 0);
    EXPECT_EQ(HTTPGetFile(h, server.site(), c.body, "/answer", c.folder, c.file_name), c.result);
    vhttp_destroy(h);
    EXPECT_EQ(server.requests().back().method, c.method);
    if (c.result == int(TransferCode::kXferOk)) {
      // Builds the expected path: a slash is added only when the folder has none, and the folders
      // in the name are dropped, so "../../elsewhere/t_part" ends up as t_part in the given
      // folder.
      std::string stored = c.folder + (c.folder.back() == '/' ? "" : "/") + path_file_part(c.file_name);
      EXPECT_EQ(bmtest::read_file(stored), answer);
    }
  }
}

TEST_F(UploadTest, JobAnswerBecomesTheJobFileAndTheRequestCarriesTheSetupSettings) {
  bmtest::HttpServer server;
  server.set_default({200, kJobAnswer, {}});
  // anna has no connection of her own: the installation's default is used
  tables(setup_for(server), {{{"ID", "anna"}, {"USE", "0"}, {"URLSITE", "http://10.255.255.1"}}});
  std::string file = data_file("orders.csv", "1;2;3\n");
  std::string job;
  // The user's own URLSITE must be ignored because USE is 0; the target and body checked below are
  // those of the setup record.
  ASSERT_EQ(vImport("anna", file, "", job), int(TransferCode::kXferOk)) << log();
  ASSERT_FALSE(job.empty());
  // rfind with position 0 looks at the start only, so a result of 0 means that the path begins
  // with this text.
  EXPECT_EQ(job.rfind(*ctx_ / "_tmp/t_", 0), 0u) << job;
  EXPECT_EQ(bmtest::read_file(job), kJobAnswer);
  // the copy of the data file is gone; the answer stays for the job reader
  auto files = temp_files();
  // One file left means that the d_ copy of the data was deleted while the t_ answer remains;
  // whoever reads the job still needs it.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].rfind("t_", 0), 0u);

  auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].target, "/print/Brindlemarch.ashx");
  // The whole body is compared. The data part is computed with the same two encodings, base64 on
  // one line and then the form encoding, instead of being written out.
  EXPECT_EQ(reqs[0].body,
            "company=ACME&login=lager&password=s3cret&email=ops&parameters=p1&integration=3&test=&datasource=UPLOAD"
            "&datafilename=orders%2ecsv&data=" +
                url_encode(0, b64x_encode(kB64xOneLine, "1;2;3\n")));
  // No metadata file lies beside orders.csv, so the log has to show the failed open and then the
  // fallback to the configured address.
  std::string l = log();
  for (const char* line : {"Can't open metadatafile ", "Upload fallback uri!!",
                           "Upload to path: /print/Brindlemarch.ashx", "sMode=UPLOAD"})
    EXPECT_NE(l.find(line), std::string::npos) << line;
  EXPECT_NE(l.find("Upload to host: " + server.site()), std::string::npos);
  EXPECT_EQ(l.find("s3cret"), std::string::npos) << "passwords never go to the log";
}

TEST_F(UploadTest, SettingsComeFromTheUserOnlyWhenItHasItsOwnConnection) {
  // Two servers, so the one that receives the request shows whose settings were used.
  bmtest::HttpServer installation, own;
  installation.set_default({200, "<No information available>", {}});
  own.set_default({200, "<No information available>", {}});
  // The empty URLPATH and LOGIN of bo test the defaults for single fields: the path becomes
  // /Brindlemarch.ashx and the login fjord, not the path and login of the installation's
  // connection. The password is stored protected and must be sent opened.
  tables(setup_for(installation), {{{"ID", "bo"},
                                    {"USE", "1"},
                                    {"URLSITE", own.site()},
                                    {"URLPATH", ""},
                                    {"COMPANYID", "BO"},
                                    {"LOGIN", ""},
                                    {"PASSWORD", platform::protect("b&o")}},
                                   {{"ID", "cy"}, {"USE", "0"}, {"URLSITE", own.site()}}});
  struct Case {
    const char* user;
    const bmtest::HttpServer* server;
    const char* target;
    // Only the beginning of the body is compared, since the rest does not depend on the user.
    const char* body_start;
  };
  const Case cases[] = {
      // own connection; the default path; the protected password opened; the default login
      {"bo", &own, "/Brindlemarch.ashx", "company=BO&login=fjord&password=b%26o&email=&parameters=&integration=3"},
      {"cy", &installation, "/print/Brindlemarch.ashx", "company=ACME&login=lager&password=s3cret&"},
      // an unknown user takes the installation's default
      {"nobody", &installation, "/print/Brindlemarch.ashx", "company=ACME&login=lager&"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    // The servers live through all cases and keep counting, so each case checks for one request
    // more than before.
    size_t before = c.server->request_count();
    // Starts with a value, so the check below proves that vImport empties the name when there is
    // no job.
    std::string job = "stale";
    ASSERT_EQ(vImport(c.user, data_file("d.txt", "x"), "", job), int(TransferCode::kXferOk)) << log();
    EXPECT_EQ(job, "") << "nothing to do names no job";
    ASSERT_EQ(c.server->request_count(), before + 1);
    auto r = c.server->requests().back();
    EXPECT_EQ(r.target, c.target);
    EXPECT_EQ(r.body.rfind(c.body_start, 0), 0u) << r.body;
  }
  // The opened password must not reach the log in plain form. The log holds all three uploads, so
  // one look after the loop is enough.
  EXPECT_EQ(log().find("b&o"), std::string::npos);
}

TEST_F(UploadTest, MetadataFileNamesTheReturnAddress) {
  bmtest::HttpServer configured, returned;
  configured.set_default({200, kJobAnswer, {}});
  returned.set_default({200, kJobAnswer, {}});
  tables(setup_for(configured));
  struct Case {
    const char* name;
    std::string first_line;
    const bmtest::HttpServer* server;
    const char* target;
  };
  // Only a first line with a host and a path replaces the configured address; the other two fall
  // back to it. The carriage return at the end of the first case must not become part of the
  // target, and the query after ? must stay in it.
  const Case cases[] = {
      {"return uri", returned.site() + "/office/return.ashx?doc=7\r", &returned, "/office/return.ashx?doc=7"},
      {"no path after the host", returned.site(), &configured, "/print/Brindlemarch.ashx"},
      {"no scheme", "just a line", &configured, "/print/Brindlemarch.ashx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = data_file("export.docx", "PK\x03\x04");
    // The metadata file is found by its name, that of the data file with "_metadata" added. The
    // second line is there to show that only the first one counts.
    bmtest::write_file(file + "_metadata", c.first_line + "\nsecond line\n");
    size_t before = c.server->request_count();
    std::string job;
    ASSERT_EQ(vImport("", file, "", job), int(TransferCode::kXferOk)) << log();
    ASSERT_EQ(c.server->request_count(), before + 1);
    EXPECT_EQ(c.server->requests().back().target, c.target);
    // The metadata changes where the upload goes but not what it is called: the file name sent is
    // still that of the data file.
    EXPECT_NE(c.server->requests().back().body.find("&datafilename=export%2edocx&"), std::string::npos);
  }
  EXPECT_NE(log().find("Upload returnUri from metafile " + *ctx_ / "export.docx_metadata"), std::string::npos);
}

TEST_F(UploadTest, ModesOtherThanUploadAreRefused) {
  bmtest::HttpServer server;
  server.set_default({200, "<No information available>", {}});
  struct Case {
    const char* mode;
    const char* impid;
    int result;
    const char* logged;
  };
  // The mode argument is used when given, otherwise IMPID of the setup, and UPLOAD when both are
  // empty. Upper and lower case make no difference to acceptance, but the log shows the mode as it
  // was written.
  const Case cases[] = {
      {"upload", "", int(TransferCode::kXferOk), "sMode=upload"},
      {"", "", int(TransferCode::kXferOk), "sMode=UPLOAD"},
      {"", "Upload", int(TransferCode::kXferOk), "sMode=Upload"},
      {"DOWNLOAD", "", int(TransferCode::kXferBadMode), "Sorry, the -mode value is not recognized"},
      {"", "FTP", int(TransferCode::kXferBadMode), "sMode=FTP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + "/" + c.impid);
    Record setup = setup_for(server);
    // The new IMPID goes to the end and the old one is then erased, so the record holds the field
    // once. Appending does not move the old one, which is still field 2.
    setup.emplace_back("IMPID", c.impid);
    setup.erase(setup.begin() + 2);  // the IMPID of setup_for
    tables(setup);
    // The table files were just rewritten, so open tables are closed to make the next vImport read
    // the new records.
    tb_closeall();
    size_t before = server.request_count();
    std::string job;
    EXPECT_EQ(vImport("", data_file("d.txt", "x"), c.mode, job), c.result);
    // A refused mode has to stop before anything is sent, so the count stays as it was.
    EXPECT_EQ(server.request_count(), before + (c.result == int(TransferCode::kXferOk) ? 1 : 0));
    EXPECT_NE(log().find(c.logged), std::string::npos) << log();
  }
}

TEST_F(UploadTest, FailuresGiveTheirCodesAndLogLines) {
  bmtest::HttpServer server;
  struct Case {
    const char* name;
    bmtest::HttpReply reply;
    bool refused;
    // The single character \x01 is a marker for an existing file of no bytes, as the empty text
    // already means that there is no file; neither is ever written as data.
    std::string data;  // "" : no data file at all
    int result;
    std::vector<std::string> logged;
  };
  // An HTTP status is returned as it is, so 500 gives 500. When no answer came, the result is
  // kXferFailed and the number of the cause, such as 12029, appears only in the log.
  const Case cases[] = {
      {"server error answer",
       {200, "<?xml version=\"1.0\"?><error code=\"3\">", {}},
       false,
       "x",
       int(TransferCode::kXferServerError),
       {"<error code=\"3\">",
        "Sorry, unable to execute Host=" + server.site() + " Path=/print/Brindlemarch.ashx Proxy="}},
      {"unknown answer",
       {200, "<html>", {}},
       false,
       "x",
       int(TransferCode::kXferNotRecognised),
       {"Sorry, unable to execute Host="}},
      {"status 500",
       {500, "<html>boom</html>", {}},
       false,
       "x",
       500,
       {"HTTPGetFile:vhttp_sendrequest: 500", "HTTPGetFile:sRemoteFile: /print/Brindlemarch.ashx",
        "HTTPGetFile:iLen of postdata: ", "HTTPGetFile: 500", "&password=&email=ops"}},
      {"connection refused",
       {},
       true,
       "x",
       int(TransferCode::kXferFailed),
       {"vhttp_sendrequest SendRequest : Error 12029.", "HTTPGetFile:vhttp_sendrequest: 12029", "HTTPGetFile: 12029"}},
      {"dropped without an answer",
       {200, "", {}, true},
       false,
       "x",
       int(TransferCode::kXferFailed),
       {"vhttp_sendrequest SendRequest : Error 12030."}},
      {"empty data file", {}, false, "\x01", int(TransferCode::kXferNothingToSend), {}},
      {"missing data file", {}, false, "", int(TransferCode::kXferNotCopied), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record setup = setup_for(server);
    // Points the site, field 0, at a port where nothing listens, so the connection itself is
    // refused.
    if (c.refused) setup[0].second = "http://127.0.0.1:" + std::to_string(bmtest::unused_port());
    tables(setup);
    tb_closeall();
    // A reply is queued only for a case that reaches the server; one left unused would answer the
    // request of a later case.
    if (!c.refused && c.result != int(TransferCode::kXferNothingToSend) &&
        c.result != int(TransferCode::kXferNotCopied))
      server.queue(c.reply);
    // Removes the log of the case before, so the lines looked for must come from this one.
    // Removing a file that does not exist is no error.
    std::filesystem::remove(*ctx_ / "plog.txt");
    std::string file = *ctx_ / "data.bin";
    // The data file goes too, since the last case needs it to be absent.
    std::filesystem::remove(file);
    if (c.data == "\x01")
      data_file("data.bin", "");
    else if (!c.data.empty())
      data_file("data.bin", c.data);
    std::string job = "stale";
    EXPECT_EQ(vImport("", file, "", job), c.result);
    // Every failure has to empty the job name, so a caller cannot take an old file for a new job.
    EXPECT_EQ(job, "");
    std::string l = bmtest::file_exists(*ctx_ / "plog.txt") ? log() : "";
    for (const std::string& line : c.logged) EXPECT_NE(l.find(line), std::string::npos) << line << "\n" << l;
    EXPECT_EQ(l.find("s3cret"), std::string::npos) << "passwords never go to the log";
    // The copy of the data must be gone after a failure as well as after a success. Only names
    // starting with d_ are looked at, because an answer may remain.
    for (const std::string& f : temp_files()) EXPECT_NE(f.rfind("d_", 0), 0u) << "the copy is deleted: " << f;
  }
}

TEST_F(UploadTest, ProxySettingsCarryTheUpload) {
  bmtest::HttpServer origin, proxy;
  origin.set_default({200, "<No information available>", {}});
  // Only the proxy answers with a job, so a job name that is not empty already shows that the
  // answer came from there.
  proxy.set_default({200, kJobAnswer, {}});
  tables(setup_for(origin));
  // Set after the tables and before vImport, which makes its own channel and so has to pick the
  // proxy up from this setting.
  vhttp_set_proxy("127.0.0.1:" + std::to_string(proxy.port()), "");
  std::string job;
  ASSERT_EQ(vImport("", data_file("d.txt", "x"), "", job), int(TransferCode::kXferOk)) << log();
  EXPECT_FALSE(job.empty());
  EXPECT_EQ(origin.request_count(), 0u);
  ASSERT_EQ(proxy.request_count(), 1u);
  // A proxy gets the full address with scheme and host in the request line, where a server asked
  // directly gets only the path.
  EXPECT_EQ(proxy.requests()[0].target, origin.site() + "/print/Brindlemarch.ashx");
}

TEST_F(UploadTest, InstallationMayReplaceTheFactoryDefaults) {
  struct Case {
    // Null leaves the value unset while "" stores an empty one; the last case shows that an empty
    // login still gives the factory default.
    const char* login;     // stored value, or nullptr for none
    const char* password;  // stored value (made protected when protect), or nullptr
    bool protect;
    const char* sent_login;
    const char* sent_password;
  };
  // Login and password fall back separately: with only lager stored, the password is still fjord.
  // A stored password may be plain or protected, and both are sent opened and form-encoded, so
  // pl&in goes out as pl%26in.
  const Case cases[] = {
      {nullptr, nullptr, false, "fjord", "fjord"},
      {"lager", nullptr, false, "lager", "fjord"},
      {"lager", "pl&in", false, "lager", "pl%26in"},
      {"", "hidden", true, "fjord", "hidden"},
  };
  const char* key = "SOFTWARE\\Brindlemarch\\Upload";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sent_login) + "/" + c.sent_password);
    // Removes the values of the case before; otherwise a login or password left unset here would
    // still be found.
    std::filesystem::remove(platform::reg_file_path());
    if (c.login) platform::reg_set(platform::RegRoot::LocalMachine, key, "DefaultLogin", c.login);
    if (c.password)
      platform::reg_set(platform::RegRoot::LocalMachine, key, "DefaultPassword",
                        c.protect ? platform::protect(c.password) : std::string(c.password));
    EXPECT_EQ(upload_default_login(), c.sent_login);
    // Empty settings make upload_body take both defaults, which checks the password too;
    // upload_default_login alone shows only the login.
    std::string body = upload_body({}, "f", "x");
    EXPECT_NE(body.find(std::string("&login=") + c.sent_login + "&password=" + c.sent_password + "&"),
              std::string::npos)
        << body;
  }
}

TEST_F(UploadTest, NoPasswordIsBuiltIntoTheProgram) {
  // Without the installation's settings file and registry values, nothing is sent.
  std::filesystem::remove(*ctx_ / "brindlemarch.conf");
  // Both sources have to go: the settings file copied by SetUp and the registry store. Either one
  // could still supply a default.
  std::filesystem::remove(platform::reg_file_path());
  EXPECT_EQ(upload_default_login(), "");
  std::string body = upload_body({}, "f", "x");
  // The two fields are still sent with empty values, so the form keeps its shape without any
  // defaults.
  EXPECT_NE(body.find("&login=&password=&"), std::string::npos) << body;
}

TEST_F(UploadTest, TemporaryFolderThatCannotBeMade) {
  // A plain file takes the name, so a folder _tmp cannot be created there, whatever rights the
  // test runs with.
  bmtest::write_file(*ctx_ / "_tmp", "a file where the folder belongs");
  // An empty setup record is enough, because the upload has to end with kXferNoTempFolder before
  // any server is needed.
  tables({});
  std::string job;
  EXPECT_EQ(vImport("", data_file("d.txt", "x"), "", job), int(TransferCode::kXferNoTempFolder));
  EXPECT_NE(log().find("Can't create path " + *ctx_ / "_tmp/"), std::string::npos) << log();
}

}  // namespace

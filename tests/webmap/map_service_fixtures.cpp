/*
 * Builds test images, takes request addresses apart and runs GDAL tools through a shell command.
 * QueryOf cuts the query into pairs first and percent-decodes each value afterwards, so an encoded
 * & or = inside a value does not split it.
 */
#include "map_service_fixtures.h"

#include <QBuffer>
#include <QImage>

#include <cctype>

#include "../support/run_command.h"

std::string MakePng(int width, int height, unsigned rgb, int alpha) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, alpha));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::string PercentDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // An incomplete or non-hex escape, such as a trailing "%4", is copied as it stands; the digit
    // checks also keep std::stoi from throwing.
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::map<std::string, std::string> QueryOf(const std::string& url) {
  std::map<std::string, std::string> query;
  const size_t q = url.find('?');
  if (q == std::string::npos) return query;
  size_t at = q + 1;
  // The last pair sets the position to size + 1, which ends the loop.
  while (at <= url.size()) {
    size_t end = url.find('&', at);
    if (end == std::string::npos) end = url.size();
    const std::string pair = url.substr(at, end - at);
    const size_t eq = pair.find('=');
    std::string key = pair.substr(0, eq);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Only the first = separates, so "a=b=c" gives A the value "b=c"; a repeated key keeps its
    // last value.
    if (!key.empty()) query[key] = eq == std::string::npos ? std::string() : PercentDecode(pair.substr(eq + 1));
    at = end + 1;
  }
  return query;
}

std::string RunGdal(const std::string& arguments) {
  return RunCommand("GDAL_ENABLE_WMS_CACHE=NO GDAL_DEFAULT_WMS_CACHE_PATH=/nonexistent CPL_CURL_VERBOSE=NO "
                    "GDAL_HTTP_MAX_RETRY=0 no_proxy='*' http_proxy= " +
                    arguments + " 2>&1");
}

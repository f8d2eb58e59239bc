/*
 * Supplies, in order, the SQL statements that set up PostgreSQL's side of the translated
 * functions: two column domains, then the vel_* functions that function_mapping.cpp calls. The
 * statements build on one another. vel_num_text precedes vel_str and vel_cstr, which call it.
 * vel_cdate, vel_datepart, vel_unquote and vel_is_number_pattern precede the formatters and
 * vel_format overloads that use them. Numbers come out with a comma as decimal mark and a dot for
 * thousands, and weekday numbers start at 1 for Sunday.
 */
#include "data/sql/backend_functions.h"

namespace velmora::sql {

// Each function mirrors its C++ twin in access_functions.cpp step by step, so that
// both backends give the same text for the same value.
QStringList postgresSupportFunctions()
{
    QStringList s;
    // The caller runs these in one transaction under an advisory lock: two programs
    // opening the same company at once would replace the same functions concurrently,
    // which PostgreSQL refuses.
    // Column types that let the schema reader tell Yes/No and Currency apart.
    s << QStringLiteral(R"SQL(DO $$ BEGIN
  BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_type t JOIN pg_namespace n ON n.oid = t.typnamespace
                   WHERE t.typname = 'vel_yesno' AND n.nspname = current_schema()) THEN
      CREATE DOMAIN vel_yesno AS SMALLINT;
    END IF;
  EXCEPTION WHEN duplicate_object THEN NULL;
  END;
  BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_type t JOIN pg_namespace n ON n.oid = t.typnamespace
                   WHERE t.typname = 'vel_currency' AND n.nspname = current_schema()) THEN
      CREATE DOMAIN vel_currency AS NUMERIC(19,4);
    END IF;
  EXCEPTION WHEN duplicate_object THEN NULL;
  END;
END $$)SQL");

    // Gives the shortest decimal text of a double, with a dot: 2.50 gives '2.5' and 3.0 gives '3'.
    // Callers swap in the comma where needed.
    s << QStringLiteral(R"SQL(CREATE OR REPLACE FUNCTION vel_num_text(v double precision) RETURNS text
LANGUAGE sql IMMUTABLE AS $f$ SELECT trim_scale(CAST(v AS NUMERIC))::text $f$)SQL");

    // A non-negative number gets one leading space in the sign's place: 5 gives ' 5', -5 gives
    // '-5'.
    s << QStringLiteral(R"SQL(CREATE OR REPLACE FUNCTION vel_str(v double precision) RETURNS text
LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN v IS NULL THEN NULL WHEN v >= 0 THEN ' ' || vel_num_text(v) ELSE vel_num_text(v) END $f$)SQL");

    // Text is cast to double precision first, so text that is not a number raises an error instead
    // of returning NULL.
    s << QStringLiteral(R"SQL(CREATE OR REPLACE FUNCTION vel_str(v text) RETURNS text
LANGUAGE sql IMMUTABLE AS $f$ SELECT vel_str(CAST(v AS double precision)) $f$)SQL");

    // The decimal dot becomes a comma, with no thousands grouping: 1234.5 gives '1234,5'.
    s << QStringLiteral(R"SQL(CREATE OR REPLACE FUNCTION vel_cstr(v double precision) RETURNS text
LANGUAGE sql IMMUTABLE AS $f$ SELECT replace(vel_num_text(v), '.', ',') $f$)SQL");

    // Text passes through unchanged; this overload also receives arguments left untyped by the
    // translator.
    s << QStringLiteral(R"SQL(CREATE OR REPLACE FUNCTION vel_cstr(v text) RETURNS text
LANGUAGE sql IMMUTABLE AS $f$ SELECT v $f$)SQL");

    // Midnight prints as the date alone, and the zero date 1899-12-30 as the time alone, both day
    // first. The midnight test comes first, so 1899-12-30 00:00 prints '30/12/1899'.
    s << QStringLiteral(R"SQL(CREATE OR REPLACE FUNCTION vel_cstr(v timestamp) RETURNS text
LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN v IS NULL THEN NULL
              WHEN CAST(v AS time) = TIME '00:00' THEN to_char(v, 'DD/MM/YYYY')
              WHEN CAST(v AS date) = DATE '1899-12-30' THEN to_char(v, 'HH24:MI:SS')
              ELSE to_char(v, 'DD/MM/YYYY HH24:MI:SS') END $f$)SQL");

    // Removes all spaces, tabs and line breaks first, then reads the longest leading number. '  12
    // 34abc' gives 1234, '1e5x' gives 100000, and text with no leading number gives 0 rather than
    // NULL.
    s << QStringLiteral(R"SQL(CREATE OR REPLACE FUNCTION vel_val(v text) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE m text;
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  m := substring(regexp_replace(v, '[ \t\r\n]', '', 'g')
                 FROM '^([+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?)');
  IF m IS NULL THEN RETURN 0; END IF;
  RETURN CAST(m AS double precision);
END $f$)SQL");

    // Rounds to a whole number and returns it as bigint.
    s << QStringLiteral(R"SQL(CREATE OR REPLACE FUNCTION vel_cint(v double precision) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $f$ SELECT CAST(round(v) AS bigint) $f$)SQL");

    // ISO year-first text is tried first, with a space or T before the time and fractional seconds
    // dropped. Then day-first text with / or - is tried, its two-digit years pivoting at 30 as in
    // normalizeAccessDate. '31/12/24' gives 2024-12-31. An impossible date such as '5/13/2024'
    // makes make_timestamp fail, and the handler turns that into NULL, as it does for text
    // matching neither form.
    s << QStringLiteral(R"SQL(CREATE OR REPLACE FUNCTION vel_cdate(v text) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE m text[]; y int;
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  m := regexp_match(btrim(v), '^(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?)?$');
  IF m IS NOT NULL THEN
    RETURN make_timestamp(m[1]::int, m[2]::int, m[3]::int, coalesce(m[4], '0')::int, coalesce(m[5], '0')::int,
                          coalesce(m[6], '0')::int);
  END IF;
  m := regexp_match(btrim(v), '^(\d{1,2})[/-](\d{1,2})[/-](\d{2}|\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?$');
  IF m IS NULL THEN RETURN NULL; END IF;
  y := m[3]::int;
  IF length(m[3]) = 2 THEN y := y + CASE WHEN y < 30 THEN 2000 ELSE 1900 END; END IF;
  RETURN make_timestamp(y, m[2]::int, m[1]::int, coalesce(m[4], '0')::int, coalesce(m[5], '0')::int,
                        coalesce(m[6], '0')::int);
EXCEPTION WHEN others THEN RETURN NULL;
END $f$)SQL");

    // Searches from a 1-based start without regard to case and reports the position in the whole
    // text. vel_instr(3, 'abcabc', 'A') searches 'cabc', finds the match at 2 and returns 4. A
    // start below 1, or more than one past the end, gives 0.
    s << QStringLiteral(R"SQL(CREATE OR REPLACE FUNCTION vel_instr(start int, haystack text, needle text) RETURNS int
LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN start IS NULL OR haystack IS NULL OR needle IS NULL THEN NULL
              WHEN start < 1 OR start > length(haystack) + 1 THEN 0
              WHEN strpos(lower(substr(haystack, start)), lower(needle)) = 0 THEN 0
              ELSE strpos(lower(substr(haystack, start)), lower(needle)) + start - 1 END $f$)SQL");

    // The interval name is trimmed and compared in lower case. The count is rounded through
    // numeric, so 1.5 adds 2 and -1.5 subtracts 2. 'y', 'd' and 'w' all add days, and an
    // unrecognised interval gives NULL. Month steps keep the day unless the target month is
    // shorter: 2024-01-31 plus one month is 2024-02-29.
    s << QStringLiteral(R"SQL(CREATE OR REPLACE FUNCTION vel_dateadd(i text, n double precision, d timestamp) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE k bigint;
BEGIN
  IF n IS NULL OR d IS NULL THEN RETURN NULL; END IF;
  k := CAST(round(CAST(n AS numeric)) AS bigint);
  CASE lower(btrim(i))
    WHEN 'yyyy' THEN RETURN d + k * INTERVAL '1 year';
    WHEN 'q' THEN RETURN d + k * INTERVAL '3 months';
    WHEN 'm' THEN RETURN d + k * INTERVAL '1 month';
    WHEN 'y', 'd', 'w' THEN RETURN d + k * INTERVAL '1 day';
    WHEN 'ww' THEN RETURN d + k * INTERVAL '7 days';
    WHEN 'h' THEN RETURN d + k * INTERVAL '1 hour';
    WHEN 'n' THEN RETURN d + k * INTERVAL '1 minute';
    WHEN 's' THEN RETURN d + k * INTERVAL '1 second';
    ELSE RETURN NULL;
  END CASE;
END $f$)SQL");

    // Counts boundaries crossed, not whole units elapsed: 'yyyy' from 2023-12-31 to 2024-01-01
    // gives 1, and 'q' compares year*4 plus (month-1)/3. 'w' divides the day count by 7,
    // truncating, while 'ww' first moves each date back to its Sunday and so counts Sundays
    // crossed. An earlier b gives negative results, and an unknown interval gives NULL.
    s << QStringLiteral(R"SQL(CREATE OR REPLACE FUNCTION vel_datediff(i text, a timestamp, b timestamp) RETURNS bigint
LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
  IF a IS NULL OR b IS NULL THEN RETURN NULL; END IF;
  CASE lower(btrim(i))
    WHEN 'yyyy' THEN RETURN extract(year FROM b)::int - extract(year FROM a)::int;
    WHEN 'q' THEN RETURN (extract(year FROM b)::int * 4 + (extract(month FROM b)::int - 1) / 3)
                       - (extract(year FROM a)::int * 4 + (extract(month FROM a)::int - 1) / 3);
    WHEN 'm' THEN RETURN (extract(year FROM b)::int * 12 + extract(month FROM b)::int)
                       - (extract(year FROM a)::int * 12 + extract(month FROM a)::int);
    WHEN 'y', 'd' THEN RETURN CAST(b AS date) - CAST(a AS date);
    WHEN 'w' THEN RETURN (CAST(b AS date) - CAST(a AS date)) / 7;
    WHEN 'ww' THEN RETURN ((CAST(b AS date) - extract(dow FROM b)::int) - (CAST(a AS date) - extract(dow FROM a)::int)) / 7;
    WHEN 'h' THEN RETURN floor(extract(epoch FROM b) / 3600) - floor(extract(epoch FROM a) / 3600);
    WHEN 'n' THEN RETURN floor(extract(epoch FROM b) / 60) - floor(extract(epoch FROM a) / 60);
    WHEN 's' THEN RETURN floor(extract(epoch FROM b)) - floor(extract(epoch FROM a));
    ELSE RETURN NULL;
  END CASE;
END $f$)SQL");

    // Weeks for 'ww' start on Sunday, and week 1 holds January 1. In a year whose January 1 is a
    // Wednesday, Sunday January 5 gives (4 + 3) / 7 + 1 = 2. Seconds are floored, and an unknown
    // interval gives NULL.
    s << QStringLiteral(R"SQL(CREATE OR REPLACE FUNCTION vel_datepart(i text, d timestamp) RETURNS int
LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
  IF d IS NULL THEN RETURN NULL; END IF;
  CASE lower(btrim(i))
    WHEN 'yyyy' THEN RETURN extract(year FROM d);
    WHEN 'q' THEN RETURN extract(quarter FROM d);
    WHEN 'm' THEN RETURN extract(month FROM d);
    WHEN 'y' THEN RETURN extract(doy FROM d);
    WHEN 'd' THEN RETURN extract(day FROM d);
    WHEN 'w' THEN RETURN extract(dow FROM d)::int + 1;
    WHEN 'ww' THEN RETURN (extract(doy FROM d)::int - 1
                           + extract(dow FROM make_date(extract(year FROM d)::int, 1, 1))::int) / 7 + 1;
    WHEN 'h' THEN RETURN extract(hour FROM d);
    WHEN 'n' THEN RETURN extract(minute FROM d);
    WHEN 's' THEN RETURN floor(extract(second FROM d));
    ELSE RETURN NULL;
  END CASE;
END $f$)SQL");

    // Drops every double quote, then replaces each backslash and the character after it with that
    // character. So "kg" with its quotes gives kg, and \% gives %.
    s << QStringLiteral(R"SQL(CREATE OR REPLACE FUNCTION vel_unquote(v text) RETURNS text
LANGUAGE sql IMMUTABLE AS $f$ SELECT regexp_replace(replace(v, '"', ''), '\\(.)', '\1', 'g') $f$)SQL");

    // True for the named number formats, in any letter case, and for any pattern containing '0' or
    // '#'. vel_format uses it to choose between number and date formatting.
    s << QStringLiteral(R"SQL(CREATE OR REPLACE FUNCTION vel_is_number_pattern(p text) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $f$
  SELECT lower(p) IN ('general number', 'currency', 'euro', 'fixed', 'standard', 'percent', 'yes/no',
                      'true/false', 'on/off')
         OR strpos(p, '0') > 0 OR strpos(p, '#') > 0 $f$)SQL");

    // Named formats become patterns, and the Yes/No style names return Spanish words. The pattern
    // splits on ';' into positive, negative and zero sections; a negative section carries its own
    // sign, so none is added. Digits go between the first and last '0' or '#': zeros set minimum
    // digits, '#' allows more, and a '%' multiplies by 100. Halves round away from zero. For
    // example, 1234.5 with '#,##0.00' gives '1.234,50', 2.5 with '0.##' gives '2,5', and -0.001
    // with '0.00' gives '0,00' without a sign.
    s << QStringLiteral(R"SQL(CREATE OR REPLACE FUNCTION vel_format_number(v double precision, pattern text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE
  p text := pattern; named text := lower(pattern); sections text[]; section text; neg boolean;
  first int := 0; last int := 0; i int; ch text; prefix text; suffix text; core text; x double precision;
  dot int; intpat text; fracpat text; thousands boolean; minint int; maxdec int; mindec int;
  sc double precision; digits text; intdigits text; frac text; grouped text;
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  IF named = 'general number' THEN RETURN replace(vel_num_text(v), '.', ','); END IF;
  IF named IN ('currency', 'euro') THEN p := '#,##0.00 €';
  ELSIF named = 'fixed' THEN p := '0.00';
  ELSIF named = 'standard' THEN p := '#,##0.00';
  ELSIF named = 'percent' THEN p := '0.00%';
  ELSIF named = 'yes/no' THEN RETURN CASE WHEN v <> 0 THEN 'Sí' ELSE 'No' END;
  ELSIF named = 'true/false' THEN RETURN CASE WHEN v <> 0 THEN 'Verdadero' ELSE 'Falso' END;
  ELSIF named = 'on/off' THEN RETURN CASE WHEN v <> 0 THEN 'Activado' ELSE 'Desactivado' END;
  END IF;
  sections := string_to_array(p, ';');
  section := coalesce(sections[1], '');
  neg := v < 0;
  IF v < 0 AND coalesce(array_length(sections, 1), 0) >= 2 AND sections[2] <> '' THEN
    section := sections[2]; neg := false;
  ELSIF v = 0 AND coalesce(array_length(sections, 1), 0) >= 3 AND sections[3] <> '' THEN
    section := sections[3];
  END IF;
  FOR i IN 1..length(section) LOOP
    ch := substr(section, i, 1);
    IF ch IN ('0', '#') THEN
      IF first = 0 THEN first := i; END IF;
      last := i;
    END IF;
  END LOOP;
  IF first = 0 THEN RETURN vel_unquote(section); END IF;
  WHILE first > 1 AND substr(section, first - 1, 1) IN ('.', ',') LOOP first := first - 1; END LOOP;
  prefix := vel_unquote(substr(section, 1, first - 1));
  suffix := vel_unquote(substr(section, last + 1));
  core := substr(section, first, last - first + 1);
  x := abs(v);
  IF strpos(section, '%') > 0 THEN x := x * 100; END IF;
  dot := strpos(core, '.');
  IF dot = 0 THEN intpat := core; fracpat := '';
  ELSE intpat := substr(core, 1, dot - 1); fracpat := substr(core, dot + 1); END IF;
  thousands := strpos(intpat, ',') > 0;
  minint := length(intpat) - length(replace(intpat, '0', ''));
  mindec := length(fracpat) - length(replace(fracpat, '0', ''));
  maxdec := mindec + length(fracpat) - length(replace(fracpat, '#', ''));
  sc := x * power(10::double precision, maxdec);
  sc := floor(sc + 0.5 + 1e-9 * greatest(1::double precision, sc));
  digits := trim_scale(CAST(sc AS numeric))::text;
  IF maxdec > 0 THEN
    IF length(digits) < maxdec + 1 THEN digits := lpad(digits, maxdec + 1, '0'); END IF;
    intdigits := substr(digits, 1, length(digits) - maxdec);
    frac := substr(digits, length(digits) - maxdec + 1);
  ELSE
    intdigits := digits; frac := '';
  END IF;
  WHILE length(frac) > mindec AND right(frac, 1) = '0' LOOP frac := left(frac, -1); END LOOP;
  IF intdigits = '0' AND minint = 0 THEN intdigits := ''; END IF;
  IF length(intdigits) < minint THEN intdigits := lpad(intdigits, minint, '0'); END IF;
  IF thousands THEN
    grouped := '';
    WHILE length(intdigits) > 3 LOOP
      grouped := '.' || right(intdigits, 3) || grouped;
      intdigits := left(intdigits, -3);
    END LOOP;
    intdigits := intdigits || grouped;
  END IF;
  IF frac <> '' THEN frac := ',' || frac; END IF;
  IF neg AND (intdigits || frac) ~ '[1-9]' THEN RETURN '-' || prefix || intdigits || frac || suffix; END IF;
  RETURN prefix || intdigits || frac || suffix;
END $f$)SQL");

    // Named formats expand into patterns and recurse. The scan copies quoted text and
    // backslash-escaped characters literally, and writes AM/PM or A/P in the case of their first
    // letter. A run of one unit letter, in either case, becomes a token whose length picks the
    // output, with Spanish names for three or more d or m. One or two m mean minutes after an hour
    // token or before a seconds token, otherwise the month. Any AM/PM makes hours 12-hour. For
    // example, 2024-03-05 14:07:09 with 'dddd d "de" mmmm, h:mm AM/PM' gives 'martes 5 de marzo,
    // 2:07 PM'.
    s << QStringLiteral(R"SQL(CREATE OR REPLACE FUNCTION vel_format_date(v timestamp, pattern text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE
  n int := length(pattern); i int := 1; k int; len int; c text; lc text; outp text := ''; lastunit text := '';
  twelve boolean := pattern ILIKE '%AM/PM%' OR pattern ILIKE '%A/P%';
  named text := lower(pattern); h int; closing int; word text; isminute boolean;
  days text[] := ARRAY['domingo', 'lunes', 'martes', 'miércoles', 'jueves', 'viernes', 'sábado'];
  sdays text[] := ARRAY['dom', 'lun', 'mar', 'mié', 'jue', 'vie', 'sáb'];
  months text[] := ARRAY['enero', 'febrero', 'marzo', 'abril', 'mayo', 'junio', 'julio', 'agosto', 'septiembre',
                         'octubre', 'noviembre', 'diciembre'];
  smonths text[] := ARRAY['ene', 'feb', 'mar', 'abr', 'may', 'jun', 'jul', 'ago', 'sep', 'oct', 'nov', 'dic'];
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  IF named = 'general date' THEN
    IF CAST(v AS time) = TIME '00:00' THEN RETURN vel_format_date(v, 'dd/mm/yyyy'); END IF;
    IF CAST(v AS date) = DATE '1899-12-30' THEN RETURN vel_format_date(v, 'hh:nn:ss'); END IF;
    RETURN vel_format_date(v, 'dd/mm/yyyy hh:nn:ss');
  ELSIF named = 'long date' THEN RETURN vel_format_date(v, 'dddd, d "de" mmmm "de" yyyy');
  ELSIF named = 'medium date' THEN RETURN vel_format_date(v, 'dd-mmm-yy');
  ELSIF named = 'short date' THEN RETURN vel_format_date(v, 'dd/mm/yyyy');
  ELSIF named = 'long time' THEN RETURN vel_format_date(v, 'hh:nn:ss');
  ELSIF named = 'medium time' THEN RETURN vel_format_date(v, 'hh:nn AM/PM');
  ELSIF named = 'short time' THEN RETURN vel_format_date(v, 'hh:nn');
  END IF;
  WHILE i <= n LOOP
    c := substr(pattern, i, 1);
    IF c = '"' THEN
      closing := strpos(substr(pattern, i + 1), '"');
      IF closing = 0 THEN outp := outp || substr(pattern, i + 1); i := n + 1;
      ELSE outp := outp || substr(pattern, i + 1, closing - 1); i := i + closing + 1; END IF;
      CONTINUE;
    END IF;
    IF c = '\' AND i < n THEN outp := outp || substr(pattern, i + 1, 1); i := i + 2; CONTINUE; END IF;
    IF upper(substr(pattern, i, 5)) = 'AM/PM' THEN
      word := CASE WHEN extract(hour FROM v) < 12 THEN 'AM' ELSE 'PM' END;
      IF c = lower(c) THEN word := lower(word); END IF;
      outp := outp || word; i := i + 5; CONTINUE;
    END IF;
    IF upper(substr(pattern, i, 3)) = 'A/P' THEN
      word := CASE WHEN extract(hour FROM v) < 12 THEN 'A' ELSE 'P' END;
      IF c = lower(c) THEN word := lower(word); END IF;
      outp := outp || word; i := i + 3; CONTINUE;
    END IF;
    lc := lower(c);
    IF strpos('dmyhnswq', lc) = 0 THEN outp := outp || c; i := i + 1; CONTINUE; END IF;
    len := 1;
    WHILE i + len <= n AND lower(substr(pattern, i + len, 1)) = lc LOOP len := len + 1; END LOOP;
    i := i + len;
    IF lc = 'd' THEN
      outp := outp || CASE WHEN len = 1 THEN extract(day FROM v)::int::text WHEN len = 2 THEN to_char(v, 'DD')
                           WHEN len = 3 THEN sdays[extract(dow FROM v)::int + 1] ELSE days[extract(dow FROM v)::int + 1] END;
    ELSIF lc = 'm' THEN
      k := i;
      WHILE k <= n AND strpos('dmyhnswq', lower(substr(pattern, k, 1))) = 0 LOOP k := k + 1; END LOOP;
      isminute := len <= 2 AND (lastunit = 'h' OR (k <= n AND lower(substr(pattern, k, 1)) = 's'));
      IF isminute THEN outp := outp || CASE WHEN len = 1 THEN extract(minute FROM v)::int::text ELSE to_char(v, 'MI') END;
      ELSIF len = 1 THEN outp := outp || extract(month FROM v)::int::text;
      ELSIF len = 2 THEN outp := outp || to_char(v, 'MM');
      ELSIF len = 3 THEN outp := outp || smonths[extract(month FROM v)::int];
      ELSE outp := outp || months[extract(month FROM v)::int]; END IF;
    ELSIF lc = 'y' THEN
      outp := outp || CASE WHEN len = 1 THEN extract(doy FROM v)::int::text WHEN len = 2 THEN to_char(v, 'YY')
                           ELSE extract(year FROM v)::int::text END;
    ELSIF lc = 'h' THEN
      h := extract(hour FROM v)::int;
      IF twelve THEN h := h % 12; IF h = 0 THEN h := 12; END IF; END IF;
      outp := outp || CASE WHEN len = 1 THEN h::text ELSE lpad(h::text, 2, '0') END;
    ELSIF lc = 'n' THEN
      outp := outp || CASE WHEN len = 1 THEN extract(minute FROM v)::int::text ELSE to_char(v, 'MI') END;
    ELSIF lc = 's' THEN
      outp := outp || CASE WHEN len = 1 THEN floor(extract(second FROM v))::int::text ELSE to_char(v, 'SS') END;
    ELSIF lc = 'w' THEN
      outp := outp || CASE WHEN len = 1 THEN (extract(dow FROM v)::int + 1)::text ELSE vel_datepart('ww', v)::text END;
    ELSIF lc = 'q' THEN
      outp := outp || extract(quarter FROM v)::int::text;
    END IF;
    lastunit := lc;
  END LOOP;
  RETURN outp;
END $f$)SQL");

    // Timestamps go straight to the date formatter.
    s << QStringLiteral(R"SQL(CREATE OR REPLACE FUNCTION vel_format(v timestamp, pattern text) RETURNS text
LANGUAGE sql IMMUTABLE AS $f$ SELECT vel_format_date(v, pattern) $f$)SQL");

    // With a non-number pattern, the number is read as days since 1899-12-30, rounded to whole
    // seconds: 1.5 becomes 1899-12-31 12:00:00 before formatting.
    s << QStringLiteral(R"SQL(CREATE OR REPLACE FUNCTION vel_format(v double precision, pattern text) RETURNS text
LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN vel_is_number_pattern(pattern) THEN vel_format_number(v, pattern)
              ELSE vel_format_date(TIMESTAMP '1899-12-30' + round(v * 86400) * INTERVAL '1 second', pattern) END $f$)SQL");

    // Text that vel_cdate reads as a date is formatted as a date unless the pattern is numeric.
    // Failing that, text that casts to a number goes to the number formatter for numeric patterns.
    // Next, '>' and '<' upper- or lower-case the text, and remaining numeric text is taken as a
    // day count as in the double overload. Anything else comes back unchanged.
    s << QStringLiteral(R"SQL(CREATE OR REPLACE FUNCTION vel_format(v text, pattern text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE d timestamp; num double precision;
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  d := vel_cdate(v);
  IF d IS NOT NULL AND NOT vel_is_number_pattern(pattern) THEN RETURN vel_format_date(d, pattern); END IF;
  BEGIN
    num := CAST(btrim(v) AS double precision);
  EXCEPTION WHEN others THEN num := NULL;
  END;
  IF num IS NOT NULL AND vel_is_number_pattern(pattern) THEN RETURN vel_format_number(num, pattern); END IF;
  IF pattern = '>' THEN RETURN upper(v); END IF;
  IF pattern = '<' THEN RETURN lower(v); END IF;
  IF num IS NOT NULL THEN
    RETURN vel_format_date(TIMESTAMP '1899-12-30' + round(num * 86400) * INTERVAL '1 second', pattern);
  END IF;
  RETURN v;
END $f$)SQL");
    return s;
}

} // namespace velmora::sql

// A small CSV reader for exports made by other programs: commas between fields, double
// quotes around fields that hold commas, quotes or line breaks, any line end.

/**
 * The records of a CSV text. A leading byte-order mark is dropped; a record ends at LF,
 * CR or CRLF (outside quotes); the last record needs no line end; records whose fields
 * are all blank are left out.
 */
export function parseCsv(text: string): string[][] {
  const records: string[][] = [];
  let record: string[] = [];
  let field = '';
  let quoted = false;
  let i = text.charCodeAt(0) === 0xfeff ? 1 : 0;

  const endField = () => {
    record.push(field);
    field = '';
  };
  const endRecord = () => {
    endField();
    if (record.some((f) => f.trim() !== '')) records.push(record);
    record = [];
  };

  for (; i < text.length; i++) {
    const ch = text[i]!;
    if (quoted) {
      if (ch !== '"') field += ch;
      else if (text[i + 1] === '"') {
        field += '"';
        i++;
      } else quoted = false;
    } else if (ch === '"' && field === '') {
      // Only an opening quote starts a quoted field; one inside a bare field is text.
      quoted = true;
    } else if (ch === ',') endField();
    else if (ch === '\n') endRecord();
    else if (ch === '\r') {
      if (text[i + 1] === '\n') i++;
      endRecord();
    } else field += ch;
  }
  // A last record without a line end (an unclosed quote keeps what it held).
  if (field !== '' || record.length > 0 || quoted) endRecord();
  return records;
}

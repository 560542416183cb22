// The form view's fields as the two answer lines of the dialogue, typed as
// a pipe brings them to `vist --json`: "p_n,p_n2,kkk" then "system
// contract". The core reads them through the same line input and number
// parsing as a typed answer; nothing here reads a number.

// One field, one value: blanks around it dropped, and a decimal comma
// turned into a point, since in the line a comma separates values.
export function fieldText(value) {
  return String(value ?? '').trim().replaceAll(',', '.');
}

// The values are joined by commas, so that an empty field is 0 in its own
// place (",0.2,0" gives 0, 0.2, 0) instead of moving the next value up.
export function answerLines({ pN, pN2, kkk, system, contract }) {
  return `${fieldText(pN)},${fieldText(pN2)},${fieldText(kkk)}\n${fieldText(system)} ${fieldText(contract)}\n`;
}
